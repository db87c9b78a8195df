"""The best policy against a brute-force solver of small cases, against bold
play where bold play is optimal, against the fair-game ceiling, and its
trivial answers and memory budget."""

import itertools
import math
import signal
import subprocess
import sys
import time

import pytest
from helpers.ctrl_c import hear_ctrl_c
from helpers.policy_chain import evaluated

from velmora_sim.chips import CURRENCIES, Currency
from velmora_sim.odds import best_policy, policy_grid
from velmora_sim.odds.best_policy import EVEN_CHANCE_ONLY, MOST_REGIONS, SINGLE_BETS, TooManyStates
from velmora_sim.odds.solve import bold_play, ceiling
from velmora_sim.settings import Settings

NUMBERS_PER_REGION = (1, 2, 3, 4, 6, 12, 18)

# Chips of 0.10 and 0.50 with low maximums, so that they bind in small cases.
LOW_LIMITS = Currency("XLO", (0.1, 0.5), (0.2, 0.3, 0.4, 0.5, 0.6, 1, 1.5))


@pytest.fixture
def low_limits(monkeypatch):
    monkeypatch.setitem(CURRENCIES, "XLO", LOW_LIMITS)


def brute_force(case: Settings, most_regions) -> list[float]:
    """P(goal) from every balance, floor to goal, by value iteration over every
    layout of the class: n regions of a kind at a stake a per region."""
    currency = CURRENCIES[case.currency]
    step = math.gcd(*currency.chip_cents)
    start = int(round(case.loss_limit * 100)) // step
    top = start + math.ceil(round(case.goal * 100) / step)
    units = [chip // step for chip in currency.chip_cents]
    formable = {0}
    for amount in range(1, top + 1):
        if any(amount - unit in formable for unit in units):
            formable.add(amount)
    moves = []  # per cell: the distinct (P(win), cells won, cells staked) of every allowed layout
    for cell in range(top):
        outcomes = set()
        for kind, m in enumerate(NUMBERS_PER_REGION):
            cap = currency.limit_cents[kind] // step
            for n in range(1, most_regions[kind] + 1):
                for a in range(1, cap + 1):
                    if a in formable and n * a <= cell:
                        outcomes.add((n * m, a * 36 // m - n * a, n * a))
        moves.append(sorted(outcomes))
    value = [0.0] * top + [1.0]
    while True:
        change = 0.0
        for cell in range(top):
            best = 0.0
            for covered, won, staked in moves[cell]:
                q = covered / 37 * value[min(top, cell + won)] + (37 - covered) / 37 * value[cell - staked]
                best = max(best, q)
            change = max(change, best - value[cell])
            value[cell] = best
        if change < 1e-15:
            return value


SMALL = [
    pytest.param(Settings(balance=3, goal=1, loss_limit=2), MOST_REGIONS, id="class"),
    pytest.param(Settings(balance=3, goal=1, loss_limit=2), SINGLE_BETS, id="single-bets"),
    pytest.param(Settings(balance=10, goal=4, loss_limit=4, currency="XLO"), MOST_REGIONS, id="maximums-bind"),
    pytest.param(Settings(balance=5, goal=2, loss_limit=0.7, currency="XLO"), MOST_REGIONS, id="near-floor"),
]


@pytest.mark.parametrize(("case", "most_regions"), SMALL)
@pytest.mark.usefixtures("low_limits")
def test_matches_brute_force_at_every_balance(case, most_regions):
    policy = best_policy.solve(case, most_regions)
    expected = brute_force(case, most_regions)
    assert len(policy.values) == len(expected)
    assert policy.values == pytest.approx(expected, abs=1e-12)
    assert policy.gap < 1e-12 and policy.residual < 1e-12
    # the policy places only what the table takes: within the floor, the chips and the maximums
    floor = policy.initial_cents - round(case.loss_limit * 100)
    for balance, layout, _ in policy.rows():
        if layout.kind is not None:
            assert balance - layout.total_cents >= floor
            assert (
                layout.stake_cents <= CURRENCIES[case.currency].limit_cents[best_policy.LIMIT_KINDS.index(layout.kind)]
            )
            assert layout.regions <= most_regions[best_policy.LIMIT_KINDS.index(layout.kind)]


def test_maximums_bind_in_the_small_case(low_limits, monkeypatch):
    bound = best_policy.solve(Settings(balance=10, goal=4, loss_limit=4, currency="XLO"))
    monkeypatch.setitem(CURRENCIES, "XLO", Currency("XLO", LOW_LIMITS.chips, (100,) * 7))
    free = best_policy.solve(Settings(balance=10, goal=4, loss_limit=4, currency="XLO"))
    assert bound.won < free.won - 1e-6


# Policy iteration stopped after a few improvements: policies short of the
# optimum, where the certificate has a real gap to bound.
STRAIGHT_UPS_ONLY = (36, 0, 0, 0, 0, 0, 0)
SHORT_OF_THE_OPTIMUM = [
    pytest.param(Settings(balance=5, goal=1, loss_limit=5), SINGLE_BETS, 4, id="single-bets"),
    pytest.param(Settings(balance=10, goal=1, loss_limit=5), STRAIGHT_UPS_ONLY, 5, id="straight-ups"),
    pytest.param(Settings(balance=5, goal=5, loss_limit=5), MOST_REGIONS, 4, id="class-goal-as-loss"),
    pytest.param(Settings(balance=10, goal=2, loss_limit=10), MOST_REGIONS, 3, id="class"),
]


@pytest.mark.parametrize(("case", "most_regions", "improvements"), SHORT_OF_THE_OPTIMUM)
def test_the_certificate_bounds_the_true_gap_of_a_policy_short_of_the_optimum(case, most_regions, improvements):
    policy = best_policy.solve(case, most_regions, most_iterations=improvements)
    assert policy.iterations == improvements
    optimum = brute_force(case, most_regions)[policy.start]
    own = evaluated(policy)[policy.start]  # what the policy returned reaches, evaluated apart from the solver
    assert own == pytest.approx(policy.won, abs=1e-12)
    true_gap = optimum - own
    assert true_gap > 1e-5  # a real gap
    assert policy.gap >= true_gap
    # and one that says something: tighter than the fair-game ceiling, and near the truth
    assert policy.won + policy.gap < ceiling(case)
    assert policy.gap < 25 * true_gap


@pytest.mark.parametrize(
    "case",
    [
        Settings(balance=500, goal=50, loss_limit=200),
        Settings(balance=500, goal=100, loss_limit=100),
        Settings(base_unit=10, balance=300, goal=70, loss_limit=45, currency="SEK"),
    ],
    ids=["defaults", "goal-as-loss", "SEK"],
)
def test_one_even_chance_bet_gives_bold_play(case):
    # Dubins and Savage: with one even-money bet on a wheel that favours the
    # house, staking boldly is optimal; no maximum binds at these amounts
    policy = best_policy.solve(case, EVEN_CHANCE_ONLY)
    won, _ = bold_play(case)
    assert policy.won == pytest.approx(won, abs=1e-12)


def test_defaults_against_the_independent_figure():
    # an independent value iteration over single bets of the seven kinds gave 79.0660%
    single = best_policy.solve(Settings(balance=500, goal=50, loss_limit=200), SINGLE_BETS)
    whole = best_policy.solve(Settings(balance=500, goal=50, loss_limit=200))
    assert round(100 * single.won, 4) == 79.0660
    assert whole.won >= single.won
    assert len(whole.values) == 2501
    # each spin loses 1/37 of its stake: the expected loss follows from what is wagered
    assert whole.expected_loss == pytest.approx(whole.expected_wagered / 37)
    assert 0 < whole.expected_loss < 500 - 0.785 * 550 - 0.215 * 300  # less than bold play's loss


GRID = [
    Settings(balance=100, goal=goal, loss_limit=loss, currency=currency)
    for goal, loss, currency in itertools.product((5, 10, 20, 40, 60), (5, 10, 25, 50, 100), ("EUR", "SEK"))
]


@pytest.mark.parametrize("case", GRID, ids=lambda c: f"{c.goal}-{c.loss_limit}-{c.currency}")
def test_between_bold_play_and_the_ceiling(case):
    policy = best_policy.solve(case)
    bold, _ = bold_play(case)
    assert bold - 1e-12 <= policy.won <= ceiling(case) + 1e-12
    assert policy.residual < 1e-12 and policy.gap < 1e-9


@pytest.mark.parametrize(
    ("case", "won", "reason"),
    [
        (Settings(balance=500, goal=0, loss_limit=200), 1.0, "a goal of 0 is reached before the first bet"),
        (Settings(balance=500, goal=50, loss_limit=0.05), 0.0, "below the smallest chip (0.10 EUR): no bet is allowed"),
    ],
)
def test_no_bet_at_the_start_is_the_trivial_answer(case, won, reason):
    policy = best_policy.solve(case)
    assert policy.won == won and reason in policy.reason
    assert policy.layout_at(policy.initial_cents).kind is None


def test_a_grid_that_even_at_its_coarsest_is_beyond_the_memory_budget_is_refused_with_its_size():
    # the coarsest grid: one stake of the largest maximum (5,000 EUR), 2e11 EUR from the floor to the goal
    case = Settings(balance=10**12, goal=10**11, loss_limit=10**11)
    with pytest.raises(TooManyStates) as refused:
        best_policy.solve(case)
    assert refused.value.states == 40_000_001
    assert "40,000,001 balance states even on the grid of 5000.00 EUR" in str(refused.value)


def native_amounts(case: Settings) -> tuple:
    return policy_grid.native_amounts(case, policy_grid.fine_step(case.currency), MOST_REGIONS)


@pytest.mark.parametrize(
    "case",
    [
        pytest.param(Settings(balance=500, goal=50, loss_limit=200), id="defaults"),
        pytest.param(Settings(balance=100, goal=40, loss_limit=80, currency="XLO"), id="maximums-bind"),
    ],
)
@pytest.mark.usefixtures("low_limits")
def test_the_same_policy_on_any_number_of_cores(case):
    # the cells are improved and certified in chunks of 256 on each thread: several chunks per thread here
    amounts = native_amounts(case)
    one = best_policy.native().best_policy(*amounts, jobs=1)
    assert one["top"] >= 4 * 256
    for jobs in (2, 5):
        assert best_policy.native().best_policy(*amounts, jobs=jobs) == one


@pytest.mark.parametrize("jobs", [1, 4])
def test_what_the_poll_raises_stops_the_solve_on_any_number_of_cores(jobs):
    calls = []

    def poll(improvements: int) -> None:
        calls.append(improvements)
        if len(calls) == 3:
            raise RuntimeError("stopped by the poll")

    with pytest.raises(RuntimeError, match="stopped by the poll"):
        best_policy.native().best_policy(
            *native_amounts(Settings(balance=500, goal=50, loss_limit=200)), poll=poll, jobs=jobs
        )
    assert len(calls) == 3


def test_a_solve_needs_a_core():
    with pytest.raises(ValueError, match="jobs must be at least 1"):
        best_policy.native().best_policy(*native_amounts(Settings(balance=500, goal=50, loss_limit=200)), jobs=0)


@pytest.mark.posix_only(reason="SIGINT sent to a child process")
def test_ctrl_c_stops_a_long_solve_at_once(tmp_path):
    # 30,001 balances: tens of seconds of policy iteration on two cores, its sweeps on worker threads
    code = (
        "import sys\n"
        "from velmora_sim.odds import best_policy\n"
        "from velmora_sim.settings import Settings\n"
        "print('solving', flush=True)\n"
        "try:\n"
        "    best_policy.solve(Settings(balance=5000, goal=500, loss_limit=2500), jobs=2)\n"
        "except KeyboardInterrupt:\n"
        "    sys.exit(130)\n"
    )
    child = subprocess.Popen(
        [sys.executable, "-c", code],
        stdout=subprocess.PIPE,
        text=True,
        cwd=tmp_path,
        preexec_fn=hear_ctrl_c,
    )
    assert child.stdout.readline() == "solving\n"
    time.sleep(2)  # well into the solve
    assert child.poll() is None
    child.send_signal(signal.SIGINT)
    asked = time.monotonic()
    child.communicate(timeout=30)
    # the solve looks at signals every few hundred balances; the bound leaves room for a loaded machine
    assert time.monotonic() - asked < 5.0
    assert child.returncode == 130
