"""The ledger check: against a player whose books the test writes, and against the strategy's own."""

import contextlib
import io

import pytest
from hypothesis import HealthCheck, assume, example, given, settings
from hypothesis import strategies as st

from references.table_layout import CORNERS, SPLITS, STRAIGHTS
from velmora_sim import ledger
from velmora_sim.books import StrategyBooks
from velmora_sim.chips import Currency, breakdown, cents
from velmora_sim.output import silent
from velmora_sim.session import play
from velmora_sim.settings import Settings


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
    # booked 215 but held 10: 5 the chips could not form, 200 refused; booked 540 back but paid 360
    assert check.causes == ledger.Causes(unformed=-5, refused=-200, payout=180)
    assert check.difference == check.causes.total
    assert check.refusals == 1


# -- the strategy's own books: every cent of the difference has a named cause --------------------------


def strategy_books_one_step3_round(base_unit, ladder, result):
    """The strategy's balance change for a Step-3 spin, as its rules state it:
    debit round(stake x 31, 2); credit round(payout, 2), the payout on the
    unrounded stake: straight 36, each split 18, each corner 9."""
    stake = base_unit * ladder
    payout = 0.0
    if result in STRAIGHTS:
        payout += 36.0 * stake
    for a, b in SPLITS:
        if result in (a, b):
            payout += 18.0 * stake
    for tl in CORNERS:
        if result in (tl, tl + 1, tl + 3, tl + 4):
            payout += 9.0 * stake
    return cents(round(payout, 2)) - cents(round(stake * 31, 2))


def place_like_the_strategy(driver, per_region):
    """The per-group placement: one breakdown per group, each chip value selected once."""
    groups = [
        ("click_on_cheval", SPLITS),
        ("click_on_number", [(n,) for n in STRAIGHTS]),
        ("click_on_square", [(tl,) for tl in CORNERS]),
    ]
    for click, regions in groups:
        for chip, count in driver.find_best_combination(driver.currency, per_region, "v").items():
            driver.chip(chip)
            for region in regions:
                for _ in range(count):
                    getattr(driver, click)(*region)


@settings(max_examples=100, deadline=None, suppress_health_check=[HealthCheck.function_scoped_fixture])
@given(
    small_chips=st.sets(st.sampled_from([1, 2, 5, 10, 20, 25, 50]), max_size=4),
    large_chip=st.sampled_from([100, 200, 500]),  # keeps the clicks per region few
    base=st.integers(1, 300),
    losses=st.integers(0, 8),
    ladder_step=st.sampled_from([0.1, 0.15, 0.25, 0.3, 0.5, 1.0, 1.75]),
    maximum=st.sampled_from([5, 40, 5000]),
    result=st.integers(0, 36),
)
@example(
    small_chips={10, 20, 50}, large_chip=100, base=50, losses=1, ladder_step=0.25, maximum=5000, result=25
)  # 1.125 booked, 1.10 held
def test_for_any_stake_and_chip_set_the_named_causes_add_up_to_the_difference(
    new_driver, small_chips, large_chip, base, losses, ladder_step, maximum, result
):
    chips = sorted(small_chips | {large_chip})
    currency = Currency("EUR", tuple(chip / 100 for chip in chips), (maximum,) * 7)
    assume(breakdown(currency.chip_cents, base))  # the base unit itself can be placed, as the runner demands
    driver = new_driver(chips_and_limits=currency)
    base_unit = base / 100 if base % 100 else base // 100
    ladder = 2.0
    for _ in range(losses):
        ladder = ladder + ladder_step  # the strategy climbs one step per loss

    driver.can_I_bet()
    place_like_the_strategy(driver, round(base_unit * ladder, 2))
    before = driver.table.start_account
    record = driver.spin(result)

    books = StrategyBooks(base_unit, ladder_step)
    books.ladder = ladder
    causes = ledger.round_causes(record, books.book(record))
    assert causes.total == strategy_books_one_step3_round(base_unit, ladder, result) - (driver.table.account - before)


@pytest.mark.parametrize(
    "base_unit, ladder_step, sub_cent",
    [
        (0.5, 0.25, True),  # 1.125, 1.375, ...: booked unrounded, placed as 1.12, 1.38, held as 1.10, 1.30
        (0.3, 0.25, True),  # 0.675, 0.75, 0.825, ...
        (0.5, 0.3, False),  # 1.15, 1.30, ...: whole cents the chips cannot all form
    ],
)
def test_sub_cent_and_unformable_ladders_leave_no_cent_unexplained_over_many_seeds(
    velmora, base_unit, ladder_step, sub_cent
):
    rounded = []
    for seed in range(1, 26):
        with contextlib.redirect_stdout(io.StringIO()):
            run = play(Settings(seed=seed, base_unit=base_unit, ladder_step=ladder_step), None, say=silent)
        assert run.error is None
        assert run.ledger.unexplained == 0, (seed, run.ledger.lines())
        assert run.stop_reason.startswith(("goal reached", "loss limit", "table maximum")), (seed, run.stop_reason)
        rounded.append(run.ledger.causes.rounding != 0)
    assert any(rounded) == sub_cent
