"""The exact solver against an enumeration of every result sequence, against
the plain-Python chain of the reachable states and against sampled sessions,
the states it holds, and its figures for the default settings."""

import functools
import math

import pytest
from test_ceiling import GRID as CEILING_GRID

from references.scheme_reference import enumerate_sessions, outcomes, reachable_states, solve_chain
from velmora_sim.odds.solve import TOLERANCE, ceiling, exact_or_sampled
from velmora_sim.session_statistics import wilson_interval
from velmora_sim.settings import Settings

TINY = [
    # every win reaches the goal; two losses end the session
    pytest.param(Settings(balance=100, goal=5, loss_limit=40), id="two-spins"),
    # Step 3 at ladder 2.0, then the loss limit stops the ladder at 3.0
    pytest.param(Settings(balance=100, goal=5, loss_limit=100), id="step-three"),
    # stakes in fractions of a cent: 11 x 0.045 = 0.495 (0.49 as a double),
    # 0.045 x 2.35 a region at Step 3; Step-3 wins below the peak lower the ladder
    pytest.param(
        Settings(base_unit=0.045, balance=10, goal=0.2, loss_limit=9.5, ladder_step=0.35), id="sub-cent-ladder"
    ),
    # ladder step 1.125: Step-3 wins of round(63 x 3.125, 2) on a stake of
    # round(31 x 3.125, 2) land exactly on the peak, in whole cents
    pytest.param(Settings(balance=500, goal=50, loss_limit=200, ladder_step=1.125), id="step-three-wins-on-the-peak"),
    # 40 x 3.0 = 120 is over the straight-up maximum of 100; a win at ladder 2.5
    # lowers it to 2.0; a Step-3 win exactly at the peak starts over from the same state
    pytest.param(Settings(base_unit=40, balance=10000, goal=100, loss_limit=7500, ladder_step=0.5), id="table-maximum"),
]


@pytest.mark.parametrize("case", TINY)
def test_matches_enumeration_of_every_result_sequence(odds_core, case):
    c = case
    finals, totals, left = enumerate_sessions(c.base_unit, c.balance, c.goal, c.loss_limit, c.ladder_step)
    solved = odds_core.exact(case.native(), 10**6, TOLERANCE)
    assert solved["complete"]
    exact = dict(solved["final_balances"])
    assert finals.keys() <= exact.keys()  # the solver also sees the sessions still going
    for balance in exact:
        assert exact[balance] == pytest.approx(finals.get(balance, 0.0), abs=left + 1e-13)
    assert sum(exact[balance] for balance in exact.keys() - finals.keys()) <= left + 1e-13
    assert solved["expected_spins"] == pytest.approx(totals["spins"], rel=1e-9)
    assert solved["expected_wagered"] == pytest.approx(totals["wagered"], rel=1e-9)
    assert solved["expected_final_balance"] == pytest.approx(sum(b * p for b, p in finals.items()), rel=1e-12)


def test_defaults_reproduce_the_published_figures():
    odds = exact_or_sampled(Settings(balance=500, goal=50, loss_limit=200), max_states=10**6)
    assert odds.method == "exact"
    assert 900 < odds.states < 1500
    assert odds.won == pytest.approx(0.690, abs=0.0005)
    assert odds.bold_play == pytest.approx(0.785, abs=0.0005)
    assert odds.ceiling == 0.8 == ceiling(odds.case)
    assert sum(odds.outcomes.values()) == pytest.approx(1.0, abs=1e-12)
    assert odds.unresolved < 1e-12


def test_beyond_the_state_budget_the_odds_are_sampled_with_an_interval():
    # the defaults' largest peak has 23 states
    odds = exact_or_sampled(Settings(balance=500, goal=50, loss_limit=200), max_states=20, sessions=20_000, seed=0)
    assert odds.method == "monte carlo"
    assert odds.held_states == 21 and odds.states > 21 and odds.sessions == 20_000
    low, high = odds.interval
    assert low < 0.6902017 < high


@pytest.mark.parametrize(
    "changes",
    [
        pytest.param({"wait": 1}, id="wait-1"),
        pytest.param({"wait": 3}, id="wait-3"),
        # a first stake over the split maximum stops the first pass before any wait
        pytest.param({"wait": 2, "base_unit": 201}, id="wait-first-pass-at-the-maximum"),
    ],
)
def test_rounds_with_a_wait_match_the_sessions_that_wait(odds_core, changes):
    # the Monte Carlo waits round by round as the simulated table's sessions do
    case = Settings(balance=500, goal=50, loss_limit=200, **changes)
    odds = exact_or_sampled(case, max_states=10**6)
    sampled = odds_core.sessions(case.native(), 0, 200_000)
    assert (odds.expected_rounds > odds.expected_spins) == (sampled["rounds"] > sampled["spins"])
    assert odds.expected_rounds == pytest.approx(sampled["rounds"] / sampled["sessions"], rel=0.01)


def test_start_up_misses_join_the_latest_result_unless_it_repeats_the_newest(odds_core):
    miss = 21 / 37  # a result outside the 16 straight-up numbers
    other_miss = 20 / 37  # a miss that is not the newest result again
    again = 1 / 37  # the newest result read again
    shares = dict(odds_core.start_up_misses())
    assert sorted(shares) == list(range(15)) and math.fsum(shares.values()) == pytest.approx(1, abs=1e-15)
    # all 13 miss: another miss joins them, the newest read again does not
    assert shares[14] == pytest.approx(miss**13 * other_miss, rel=1e-12)
    assert shares[13] == pytest.approx(miss**13 * again + miss**12 * (1 - miss) * other_miss, rel=1e-12)
    # any latest hit ends the run, whether it joins or repeats the newest
    assert shares[0] == pytest.approx(16 / 37, rel=1e-12)


@functools.cache
def _held_and_total(case):
    """The largest peak's states and all states, found by the plain-Python rules."""
    by_peak, ended = reachable_states(case.base_unit, case.balance, case.goal, case.loss_limit, case.ladder_step)
    return max(by_peak.values()), sum(by_peak.values()) + len(ended)


@pytest.mark.parametrize("case", [*TINY, pytest.param(Settings(balance=500, goal=50, loss_limit=200), id="defaults")])
def test_holds_the_largest_peak_not_every_state(odds_core, case):
    largest_peak, total = _held_and_total(case)
    solved = odds_core.exact(case.native(), 10**6, TOLERANCE)
    assert solved["complete"]
    assert solved["states"] == total
    assert solved["held_states"] == largest_peak < total


@pytest.mark.parametrize("case", [*TINY, pytest.param(Settings(balance=500, goal=50, loss_limit=200), id="defaults")])
def test_states_count_the_same_when_the_budget_is_too_small(odds_core, case):
    largest_peak, total = _held_and_total(case)
    assert odds_core.exact(case.native(), largest_peak, TOLERANCE)["complete"]
    over = odds_core.exact(case.native(), largest_peak - 1, TOLERANCE)
    assert not over["complete"]
    assert over["held_states"] == largest_peak
    assert largest_peak <= over["states"] <= total


@pytest.mark.parametrize("case", [*TINY, pytest.param(Settings(balance=500, goal=50, loss_limit=200), id="defaults")])
def test_progress_reports_every_peak_lowest_first_and_changes_nothing(odds_core, case):
    by_peak, _ = reachable_states(case.base_unit, case.balance, case.goal, case.loss_limit, case.ladder_step)
    reports = []
    solved = odds_core.exact(case.native(), 10**6, TOLERANCE, lambda peak, states: reports.append((peak, states)))
    assert solved == odds_core.exact(case.native(), 10**6, TOLERANCE)
    assert [peak for peak, _ in reports] == sorted(by_peak)
    found = [states for _, states in reports]
    assert found == sorted(found) and found[-1] <= solved["states"]


def test_an_error_raised_by_progress_ends_the_solve(odds_core):
    seen = []

    def interrupt_at_the_third_peak(peak, states):
        seen.append(peak)
        if len(seen) == 3:
            raise KeyboardInterrupt

    with pytest.raises(KeyboardInterrupt):
        odds_core.exact(
            Settings(balance=500, goal=50, loss_limit=200).native(), 10**6, TOLERANCE, interrupt_at_the_third_peak
        )
    assert len(seen) == 3


def _agrees_with_the_chain(case, solved):
    c = case
    finals, totals = solve_chain(c.base_unit, c.balance, c.goal, c.loss_limit, c.ladder_step)
    assert solved["complete"]
    assert solved["states"] == totals["states"]
    exact = dict(solved["final_balances"])
    assert exact.keys() == finals.keys()
    # The solver leaves at most 1e-16 of what enters a cycle unplayed: each
    # final balance is good to well under 1e-15 and each outcome, a sum of
    # hundreds of them, to 1e-14; a stopping rule a thousand times looser
    # misses both.
    for balance, probability in finals.items():
        assert exact[balance] == pytest.approx(probability, abs=1e-15)
    for label, probability in outcomes(finals, c.balance, c.goal, c.loss_limit).items():
        assert solved["outcomes"][label] == pytest.approx(probability, abs=1e-14)
    assert solved["expected_final_balance"] == pytest.approx(math.fsum(b * p for b, p in finals.items()), rel=1e-12)
    for key in ("wagered", "spins"):
        assert solved[f"expected_{key}"] == pytest.approx(totals[key], rel=1e-12)
    assert 1 - math.fsum(solved["outcomes"].values()) == pytest.approx(0, abs=1e-12)


# The settings of tests/odds: the tiny ones, the defaults, those played end to end and the ceiling's.
CASES = [
    *TINY,
    pytest.param(Settings(balance=500, goal=50, loss_limit=200), id="defaults"),
    pytest.param(Settings(balance=500, goal=50, loss_limit=200, ladder_step=1.125), id="sub-cent-ladder-played"),
    pytest.param(Settings(base_unit=20, balance=10000, goal=100, loss_limit=9500), id="table-maximum-played"),
    *CEILING_GRID,
]


@pytest.mark.parametrize("case", CASES)
def test_agrees_with_the_chain_of_reachable_states(odds_core, case):
    _agrees_with_the_chain(case, odds_core.exact(case.native(), 10**6, TOLERANCE))


# Twenty settings of the grid that every setting of base unit {0.1, 0.5, 1, 2},
# ladder step {0.25, 0.5, 1, 2}, balance {100, 500, 1000}, goal {10, 50, 100}
# and loss limit {100, 200, 500} (at most the balance) is solved in within
# 1 GB; chosen among those that solve fast, from 7 to 67,000 states.
GRID = [
    (2, 100, 10, 100, 0.25),
    (2, 500, 10, 200, 1.0),
    (2, 1000, 10, 500, 2.0),
    (1, 100, 10, 100, 1.0),
    (1, 1000, 10, 200, 2.0),
    (2, 100, 50, 100, 0.5),
    (2, 1000, 50, 100, 2.0),
    (0.5, 100, 10, 100, 2.0),
    (0.5, 1000, 10, 100, 2.0),
    (2, 500, 50, 200, 0.25),
    (2, 100, 100, 100, 0.25),
    (2, 500, 100, 500, 1.0),
    (1, 500, 100, 200, 1.0),
    (1, 500, 10, 200, 0.5),
    (2, 1000, 10, 500, 0.5),
    (1, 1000, 100, 500, 2.0),
    (1, 500, 10, 500, 1.0),
    (0.5, 500, 10, 500, 2.0),
    (2, 500, 50, 500, 0.5),
    (1, 1000, 50, 200, 0.5),
]


GRID_NAMES = ("base_unit", "balance", "goal", "loss_limit", "ladder_step")
GRID_IDS = ["/".join(map(str, numbers)) for numbers in GRID]


def _grid_case(numbers) -> Settings:
    return Settings(**dict(zip(GRID_NAMES, numbers, strict=True)))


@pytest.mark.parametrize("numbers", GRID, ids=GRID_IDS)
def test_grid_settings_solved_exactly(odds_core, numbers):
    case = _grid_case(numbers)
    _agrees_with_the_chain(case, odds_core.exact(case.native(), 10**6, TOLERANCE))


SAMPLED_SESSIONS = 50_000


@pytest.mark.parametrize("numbers", GRID, ids=GRID_IDS)
def test_grid_settings_within_the_intervals_of_sampled_sessions(odds_core, numbers):
    # seeded sessions on the simulated wheel: every outcome's exact chance
    # inside its interval, and the expected amounts within five standard errors
    case = _grid_case(numbers)
    solved = odds_core.exact(case.native(), 10**6, TOLERANCE)
    sampled = odds_core.sessions(case.native(), 0, SAMPLED_SESSIONS)
    n = sampled["sessions"]
    for label, count in sampled["outcomes"].items():
        low, high = wilson_interval(int(count), n, 0.999999)
        assert low <= solved["outcomes"][label] <= high
    mean = sampled["final_sum"] / n
    spread = math.sqrt(max(sampled["final_square_sum"] / n - mean**2, 0.0) / n)
    assert abs(solved["expected_final_balance"] - mean) <= 5 * spread + 1e-9
