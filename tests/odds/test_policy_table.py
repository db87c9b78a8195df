"""The best policy played on the simulated table: the share of 20,000 seeded
sessions that reach the goal lies within the 99.9% interval of the exact
figure."""

import pytest

from velmora_sim.chips import CURRENCIES, Currency
from velmora_sim.odds import best_policy, policy_table
from velmora_sim.settings import Settings

SESSIONS = 20_000

# Low maximums (5 on an even chance, 1 on a straight-up): they hold the best
# policy back at balance 50, goal 20, loss limit 20.
LOW_LIMITS = Currency("XLM", (0.1, 0.5, 1, 5), (1, 2, 3, 4, 6, 10, 5))
NO_LIMITS = Currency("XLM", LOW_LIMITS.chips, (10_000,) * 7)


@pytest.mark.parametrize(
    "case",
    [
        pytest.param(Settings(balance=500, goal=50, loss_limit=200), id="defaults"),
        pytest.param(Settings(balance=50, goal=20, loss_limit=20, currency="XLM"), id="maximums-bind"),
        pytest.param(Settings(balance=500, goal=100, loss_limit=100), id="goal-as-loss"),
    ],
)
def test_sampled_sessions_agree_with_the_exact_figure(monkeypatch, case):
    monkeypatch.setitem(CURRENCIES, "XLM", LOW_LIMITS)
    policy = best_policy.solve(case)
    played = policy_table.play_sessions(policy, 1, SESSIONS)
    assert len(played.sessions) == SESSIONS and not played.interrupted
    low, high = played.interval
    assert low <= policy.won <= high
    # the table's own account: a session ends at the goal, or where the policy places nothing
    target = policy.initial_cents + round(case.goal * 100)
    assert all(s.won == (s.final_cents >= target) for s in played.sessions)
    assert all(s.won or policy.layout_at(s.final_cents).kind is None for s in played.sessions)
    spins = sum(s.spins for s in played.sessions) / SESSIONS
    assert spins == pytest.approx(policy.expected_spins, rel=0.05)


def test_the_maximums_bind_in_the_low_limit_case(monkeypatch):
    case = Settings(balance=50, goal=20, loss_limit=20, currency="XLM")
    monkeypatch.setitem(CURRENCIES, "XLM", LOW_LIMITS)
    bound = best_policy.solve(case).won
    monkeypatch.setitem(CURRENCIES, "XLM", NO_LIMITS)
    assert bound < best_policy.solve(case).won - 1e-4


def test_a_layout_the_table_refuses_is_an_error(monkeypatch):
    # a stake over the straight-up maximum of 100 EUR: the table refuses the chip
    policy = best_policy.solve(Settings(balance=500, goal=50, loss_limit=200))
    over = best_policy.Layout("straight_up", 1, 10_100)
    monkeypatch.setattr(policy, "layout", lambda cell: over)
    with pytest.raises(policy_table.PolicyRefused, match="over the table maximum of 100.00"):
        policy_table.play_session(policy, 1)
