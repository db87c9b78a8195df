"""The table's rules: what each bet pays, and how repeat, double, undo and limits act."""

from fractions import Fraction

import pytest

from references.table_layout import CORNERS, SPLITS, STRAIGHTS
from velmora_sim.ledger import Causes, round_causes


@pytest.mark.parametrize(
    "click, args, result, paid",
    [
        ("click_on_number", (17,), 17, 36),
        ("click_on_number", (17,), 18, 0),
        ("click_on_number", (0,), 0, 36),
        ("click_on_cheval", (8, 11), 11, 18),
        ("click_on_cheval", (8, 11), 8, 18),
        ("click_on_cheval", (11, 8), 11, 18),
        ("click_on_cheval", (8, 11), 9, 0),
        ("click_on_cheval", (0, 2), 0, 18),
        ("click_on_square", (10,), 14, 9),
        ("click_on_square", (10,), 12, 0),
        ("click_black", (), 2, 2),
        ("click_black", (), 1, 0),
        ("click_black", (), 0, 0),
    ],
)
def test_each_bet_pays_its_gross_return(driver, click, args, result, paid):
    driver.chip(5)
    if click == "click_black":
        driver.click_on_black()
    else:
        getattr(driver, click)(*args)
    assert driver.table.account == 100_000 - 500

    record = driver.spin(result)

    assert record.paid == paid * 500
    assert driver.table.account == 100_000 - 500 + paid * 500


@pytest.mark.parametrize("result, gross", [(11, 180), (17, 144), (8, 108), (29, 108), (13, 126), (9, 0), (0, 0)])
def test_the_full_layout_pays_every_region_that_holds_the_result(driver, result, gross):
    # all 31 regions at 2 units: the overlapping splits, straights and corners add up
    driver.chip(2)
    for a, b in SPLITS:
        driver.click_on_cheval(a, b)
    for n in STRAIGHTS:
        driver.click_on_number(n)
    for tl in CORNERS:
        driver.click_on_square(tl)

    record = driver.spin(result)

    assert record.staked == 62 * 100
    assert record.paid == gross * 100


def test_repeat_places_the_last_round_with_bets_again(driver):
    driver.chip(1)
    driver.click_on_cheval(8, 11)
    driver.click_on_number(17)
    driver.spin(0)
    driver.spin(0)  # a round without bets does not replace what repeat places

    driver.click_at_repeat(0, "v")

    assert driver.table.on_table() == {("split", 8, 11): 100, ("straight_up", 17): 100}
    assert driver.table.account == 100_000 - 400


def test_repeat_with_no_earlier_bets_places_nothing(driver):
    driver.click_at_repeat(0, "v")
    assert driver.table.on_table() == {}
    assert [r.reason for r in driver.table.refusals] == ["no earlier bets to repeat"]


def test_double_doubles_every_stake_and_undo_takes_back_the_last_action(driver):
    driver.chip(1)
    driver.click_on_cheval(8, 11)
    driver.chip(0.5)
    driver.click_on_number(17)
    driver.click_at_double(0, "v")
    assert driver.table.on_table() == {("split", 8, 11): 200, ("straight_up", 17): 100}
    assert driver.table.account == 100_000 - 300

    driver.click_at_undo(0, 0)  # the double
    assert driver.table.on_table() == {("split", 8, 11): 100, ("straight_up", 17): 50}
    driver.click_at_undo(0, 0)  # the chip on 17
    assert driver.table.on_table() == {("split", 8, 11): 100}
    assert driver.table.account == 100_000 - 100


@pytest.mark.parametrize(
    "actions, reason",
    [
        # EUR maximums: straight 100, split 200, corner 400, black 5000
        ([("chip", 100), ("click_on_number", 5), ("chip", 0.1), ("click_on_number", 5)], "over the table maximum"),
        ([("chip", 100), ("click_on_number", 5), ("click_at_double", 0, "v")], "over the table maximum"),
        (
            [("chip", 100), ("click_on_cheval", 5, 8), ("click_on_cheval", 5, 8), ("click_on_cheval", 5, 8)],
            "over the table maximum",
        ),
    ],
)
def test_stakes_over_the_table_maximum_are_refused(driver, actions, reason):
    for name, *args in actions[:-1]:
        driver.chip(*args) if name == "chip" else getattr(driver, name)(*args)
    before = (dict(driver.table.on_table()), driver.table.account)
    name, *args = actions[-1]
    driver.chip(*args) if name == "chip" else getattr(driver, name)(*args)

    assert (driver.table.on_table(), driver.table.account) == before
    assert reason in driver.table.refusals[-1].reason


def test_chips_beyond_the_account_and_after_betting_closed_are_refused(driver):
    driver.table.account = 150
    driver.chip(1)
    driver.click_on_number(1)
    driver.click_on_number(2)
    assert driver.table.on_table() == {("straight_up", 1): 100}
    assert "account holds 0.50" in driver.table.refusals[-1].reason

    driver.bet_time_closed()
    driver.chip(0.5)
    driver.click_on_number(3)
    assert driver.table.refusals[-1].reason == "betting is closed"
    assert driver.table.on_table() == {("straight_up", 1): 100}


@pytest.mark.parametrize(
    "call, args",
    [
        ("click_on_cheval", (8, 10)),
        ("click_on_cheval", (3, 4)),
        ("click_on_number", (37,)),
        ("click_on_square", (12,)),
        ("click_on_square", (33,)),
    ],
)
def test_regions_that_are_not_on_the_cloth_raise(driver, call, args):
    driver.chip(1)
    with pytest.raises(ValueError):
        getattr(driver, call)(*args)


def test_a_chip_the_table_does_not_have_raises(driver):
    with pytest.raises(ValueError, match="no chip of 0.30"):
        driver.chip(0.3)


def test_a_stake_the_chips_cannot_form_is_explained_at_the_result(driver):
    # the player asks for 0.15 a split, the chips form 0.10
    assert driver.find_best_combination(driver.currency, 0.15, "v") == {0.1: 1}
    driver.chip(0.1)
    for a, b in SPLITS:
        driver.click_on_cheval(a, b)

    driver.spin(8)

    player = -11 * Fraction(15) + 18 * 15  # the player's books, in cents
    table = driver.table.account - 100_000
    # 0.05 short on each of 11 splits; the win booked 18 x 0.15 and was paid 18 x 0.10
    assert round_causes(driver.table.rounds[-1]) == Causes(unformed=-55, payout=90)
    assert player - table == 35


def test_refused_chips_are_explained_and_a_refused_dummy_chip_nets_out(driver):
    driver.table.account = 150
    driver.chip(1)
    driver.click_on_number(1)
    driver.click_on_number(2)  # refused: the player still books it
    driver.spin(5)
    assert round_causes(driver.table.rounds[-1]) == Causes(refused=-100)

    driver.table.account = 0
    driver.get_base_units(driver.currency)
    driver.chip(0.1)
    driver.click_on_black()  # refused, then "taken back": nothing booked
    driver.click_at_undo(0, 0)
    driver.spin(2)
    assert round_causes(driver.table.rounds[-1]) == Causes()
