"""The ledger check against a player whose books the test writes."""

from velmora_sim import ledger


def bet_round(driver, result, chip=1, numbers=(17,), double=False):
    """One pass as the strategy plays it: 'can I bet?', chips, close, result."""
    driver.can_I_bet()
    driver.chip(chip)
    for n in numbers:
        driver.click_on_number(n)
    if double:
        driver.click_at_double(0, "v")
    driver.queued.insert(0, result)
    driver.bet_time_closed()
    driver.can_I_bet()


def test_books_that_follow_the_table_agree(driver):
    bet_round(driver, 17)  # 1000 - 1 + 36
    bet_round(driver, 5)  # - 1
    check = ledger.check(driver.table, 1034.0, [0, 1, 2], [1000.0, 1035.0, 1034.0])
    assert check.agrees and check.difference == 0 and check.divergence is None


def test_the_first_round_where_the_books_part_is_named_with_what_the_table_saw(driver):
    bet_round(driver, 5)
    bet_round(driver, 17, double=True)  # the table holds 2 on 17 and pays 72; the player booked only 1 and 36
    bet_round(driver, 5)
    check = ledger.check(driver.table, 1033.0, [0, 1, 2, 3], [1000.0, 999.0, 1034.0, 1033.0])

    assert not check.agrees
    assert check.unexplained == 1033 * 100 - driver.table.account == -3500
    assert check.divergence.pass_index == 1
    assert [r.number for r in check.divergence.rounds] == [2]
    text = "\n".join(check.lines())
    assert "NOT EXPLAINED" in text
    assert "table round 2: chip, double; held 2.00 on 1 regions, result 17, paid 72.00" in text


def test_refusals_and_unformable_stakes_are_explained_not_blamed(driver):
    driver.table.account = 200
    driver.can_I_bet()
    driver.find_best_combination("EUR", 0.15, "v")  # the chips form 0.10
    driver.chip(0.1)
    driver.click_on_number(17)
    driver.chip(2)
    driver.click_on_number(8)  # refused: the account holds 1.90
    driver.queued.insert(0, 17)
    driver.bet_time_closed()
    driver.can_I_bet()
    # the player booked 0.15 on 17 and 2 on 8: 2.00 - 2.15 + 36 x 0.15 = 5.25
    check = ledger.check(driver.table, 5.25, [0, 1], [2.0, 5.25])

    assert check.agrees
    assert check.difference == check.unformed + check.refused
    assert (check.unformed, check.refused) == (35 * 5, -200)
    assert check.refusals == 1
