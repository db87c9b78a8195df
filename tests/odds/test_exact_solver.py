"""The exact solver against an enumeration of every result sequence, and its
figures for the default settings."""

import pytest
from helpers.scheme_reference import enumerate_sessions

from velmora_sim.odds.case import OddsCase
from velmora_sim.odds.solve import ceiling, exact_or_sampled

TINY = [
    # every win reaches the goal; two losses end the session
    pytest.param(OddsCase(1, 100, 5, 40, 1.0), id="two-spins"),
    # Step 3 at ladder 2.0, then the loss limit stops the ladder at 3.0
    pytest.param(OddsCase(1, 100, 5, 100, 1.0), id="step-three"),
    # stakes in fractions of a cent: 11 x 0.045 = 0.495 (0.49 as a double),
    # 0.045 x 2.35 a region at Step 3; Step-3 wins below the peak lower the ladder
    pytest.param(OddsCase(0.045, 10, 0.2, 9.5, 0.35), id="sub-cent-ladder"),
    # 40 x 3.0 = 120 is over the straight-up maximum of 100; a win at ladder 2.5
    # lowers it to 2.0; a Step-3 win exactly at the peak starts over from the same state
    pytest.param(OddsCase(40, 10000, 100, 7500, 0.5), id="table-maximum"),
]


@pytest.mark.parametrize("case", TINY)
def test_matches_enumeration_of_every_result_sequence(odds_core, case):
    c = case
    finals, totals, left = enumerate_sessions(c.base_unit, c.balance, c.goal, c.loss_limit, c.ladder_step)
    solved = odds_core.exact(case.native(), 10**6, 1e-14)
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
    odds = exact_or_sampled(OddsCase(1, 500, 50, 200, 1.0), max_states=10**6)
    assert odds.method == "exact"
    assert 900 < odds.states < 1500
    assert odds.won == pytest.approx(0.690, abs=0.0005)
    assert odds.bold_play == pytest.approx(0.785, abs=0.0005)
    assert odds.ceiling == 0.8 == ceiling(odds.case)
    assert sum(odds.outcomes.values()) == pytest.approx(1.0, abs=1e-12)
    assert odds.unresolved < 1e-12


def test_beyond_the_state_budget_the_odds_are_sampled_with_an_interval():
    odds = exact_or_sampled(OddsCase(1, 500, 50, 200, 1.0), max_states=100, sessions=20_000, seed=0)
    assert odds.method == "monte carlo"
    assert odds.states > 100 and odds.sessions == 20_000
    low, high = odds.interval
    assert low < 0.6902017 < high


@pytest.mark.parametrize("wait", [1, 3])
def test_rounds_with_a_wait_match_the_sessions_that_wait(odds_core, wait):
    # the Monte Carlo waits round by round as the simulated table's sessions do
    case = OddsCase(1, 500, 50, 200, 1.0, wait=wait)
    odds = exact_or_sampled(case, max_states=10**6)
    sampled = odds_core.sessions(case.native(), 0, 200_000)
    assert odds.expected_rounds > odds.expected_spins
    assert odds.expected_rounds == pytest.approx(sampled["rounds"] / sampled["sessions"], rel=0.01)
