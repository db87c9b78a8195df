"""The best policy within its time and memory: exact on the chips' grid when
that fits, else exact on a coarser grid the player can follow, labelled;
best-policy --json. The budget is decided on an injected clock."""

import json
import math
from pathlib import Path

import pytest
from helpers.policy_chain import evaluated

from velmora_sim import cli
from velmora_sim.chips import CURRENCIES, LIMIT_KINDS
from velmora_sim.odds import best_policy, budget, policy_grid
from velmora_sim.odds.best_policy import NO_BET, OverTimeLimit
from velmora_sim.odds.budget import Budget
from velmora_sim.odds.solve import ceiling
from velmora_sim.settings import Settings

DEFAULTS = Settings(balance=500, goal=50, loss_limit=200)
BEST_DEFAULTS = 0.7906603841686751  # exact, on the grid of 0.10 EUR


@pytest.fixture
def clock(monkeypatch):
    """The budget's clock, moved by hand: it stands still unless a test moves it."""
    now = [0.0]
    monkeypatch.setattr(budget, "clock", lambda: now[0])
    return now


@pytest.fixture
def fresh(monkeypatch):
    """No exact answer kept from another test."""
    monkeypatch.setattr(best_policy, "_EXACT", {})


def assert_followable(policy) -> None:
    """Every stake is formable by the table's chips, within its kind's maximum and the floor."""
    currency = CURRENCIES[policy.case.currency]
    floor = policy.initial_cents - policy.case.cents(policy.case.loss_limit)
    formable = {0}
    for amount in range(currency.chip_cents[0], max(currency.limit_cents) + 1, math.gcd(*currency.chip_cents)):
        if any(amount - chip in formable for chip in currency.chip_cents):
            formable.add(amount)
    for balance, bet, _ in policy.rows():
        if bet == NO_BET:
            continue
        assert bet.stake_cents % policy.step_cents == 0
        assert bet.stake_cents in formable
        assert bet.stake_cents <= currency.limit_cents[LIMIT_KINDS.index(bet.kind)]
        assert balance - bet.total_cents >= floor


def moved_once(clock, seconds: float):
    """A progress callback that moves the clock on its first call only: the solve ran that long."""
    calls = []

    def progress(fraction: float) -> None:
        assert 0 <= fraction < 1
        if not calls:
            clock[0] += seconds
        calls.append(fraction)

    return progress, calls


@pytest.fixture
def solves(monkeypatch):
    """The grids the native core was asked to solve, in cents per cell (the step of its chips)."""
    core, steps = best_policy.native(), []

    class Recording:
        def __getattr__(self, name):
            return getattr(core, name)

        def best_policy(self, *amounts, **options):
            steps.append(math.gcd(*amounts[3]))
            return core.best_policy(*amounts, **options)

    monkeypatch.setattr(best_policy, "native", Recording)
    return steps


@pytest.mark.parametrize(
    ("limit", "moved", "why", "fine_solves"),
    [
        pytest.param(0.01, 0.0, "the optimum on the grid of 0.10 EUR: about", 0, id="predicted-over-the-limit"),
        pytest.param(10.0, 9.0, "the solve on the grid of 0.10 EUR ran past the 10 s limit", 1, id="ran-past"),
    ],
)
def test_over_the_budget_the_answer_is_exact_on_a_coarser_grid_and_labelled(
    clock, solves, limit, moved, why, fine_solves
):
    progress, calls = moved_once(clock, moved)
    policy = best_policy.solve(DEFAULTS, budget=Budget(limit), progress=progress)
    assert calls  # the solve was watched
    assert policy.on_coarser_grid and why in policy.coarser
    assert policy.step_cents > policy.fine_step_cents == 10
    # a solve predicted over the limit is not started; one that ran past was stopped and replaced
    assert solves == [10] * fine_solves + [policy.step_cents]
    # its chance is that of the policy it returns, which the player can follow
    assert policy.values == pytest.approx(evaluated(policy), abs=1e-12)
    assert_followable(policy)
    # the optimum on the finer grid lies between it and the ceiling
    assert 0.7 < policy.won <= BEST_DEFAULTS <= ceiling(DEFAULTS)


def test_with_no_time_limit_the_answer_is_exact_however_long_it_takes(clock):
    progress, calls = moved_once(clock, 1e9)
    policy = best_policy.solve(DEFAULTS, budget=Budget(math.inf), progress=progress)
    assert calls and not policy.on_coarser_grid
    assert (policy.step_cents, len(policy.values), policy.won) == (10, 2501, BEST_DEFAULTS)


@pytest.mark.usefixtures("clock", "fresh")
def test_a_grid_beyond_the_memory_budget_is_answered_on_a_coarser_grid(monkeypatch):
    bytes_per_state = best_policy.native().best_policy_bytes_per_state() + best_policy.PYTHON_BYTES_PER_STATE
    monkeypatch.setattr(best_policy, "MEMORY_BUDGET", 1000 * bytes_per_state)  # 1,000 balances; the defaults need 2,501
    policy = best_policy.for_case(DEFAULTS)  # as odds asks for it
    assert "the grid of 0.10 EUR needs 2,501 balances, more than the memory budget holds (1,000)" in policy.coarser
    # the finest grid that fits and stakes the table's largest maximum whole: 626 balances of 0.40
    # (0.30 fits too, with 834 balances, and does worse: 79.0075%)
    assert len(policy.values) <= 1000 and policy.step_cents == 40
    assert policy.won == pytest.approx(0.790466, abs=1e-6)
    assert policy.values == pytest.approx(evaluated(policy), abs=1e-12)
    assert_followable(policy)


@pytest.mark.parametrize(
    ("case", "regions", "largest"),
    [
        pytest.param(
            Settings(base_unit=100, balance=1000000, goal=100000, loss_limit=500000),
            best_policy.MOST_REGIONS,
            500000,
            id="even-chance-maximum",
        ),
        pytest.param(DEFAULTS, best_policy.SINGLE_BETS, 500000, id="single-bets"),
        pytest.param(DEFAULTS, (1, 0, 0, 0, 0, 0, 0), 10000, id="straight-ups-only"),
        pytest.param(
            Settings(balance=500, goal=50, loss_limit=3.3), best_policy.MOST_REGIONS, 500000, id="under-the-loss"
        ),
    ],
)
def test_a_coarser_grid_stakes_the_largest_maximum_whole(case, regions, largest):
    steps = policy_grid.coarser_steps(case, regions)
    assert steps[0] == 10 and steps == sorted(set(steps))
    assert all(largest % step == 0 and step <= case.cents(case.loss_limit) for step in steps)
    # every such step is there: 100.00 EUR for the first (101.10 may not be, nor 3623.20)
    assert steps == [step for step in range(10, steps[-1] + 1, 10) if largest % step == 0]
    assert steps[-1] == max(
        step for step in range(10, largest + 1, 10) if largest % step == 0 and step <= case.cents(case.loss_limit)
    )


@pytest.mark.usefixtures("clock", "fresh")
def test_when_even_the_coarsest_grid_is_over_the_time_it_is_unavailable_with_the_reason(capsys, tmp_path):
    with pytest.raises(OverTimeLimit) as unavailable:
        best_policy.for_case(DEFAULTS, Budget(1e-9))
    assert "the best policy, even on the coarsest grid: about" in str(unavailable.value)
    status = cli.main(["best-policy", "--time-limit", "1e-9", "--out", str(tmp_path)])
    err = capsys.readouterr().err.splitlines()
    assert status == 2 and len(err) == 1
    assert err[0].startswith("velmora-play best-policy: error: the best policy, even on the coarsest grid: about")


@pytest.mark.parametrize(
    ("options", "coarser"),
    [
        pytest.param(["--sessions", "60", "--seed", "7"], False, id="exact-with-sessions"),
        pytest.param(["--time-limit", "0.01"], True, id="coarser"),
    ],
)
@pytest.mark.usefixtures("clock")
def test_best_policy_json_is_one_object_with_the_figures_the_certificate_and_the_files(
    capsys, tmp_path, options, coarser
):
    status = cli.main(["best-policy", "--json", *options, "--out", str(tmp_path)])
    out = capsys.readouterr().out
    answer = json.loads(out)  # nothing else on stdout
    assert status == 0
    best = answer["best_policy"]
    assert answer["settings"] == {"balance": 500, "goal": 50, "loss_limit": 200, "currency": "EUR"}
    assert 0 <= best["gap"] < 1e-9 and best["bellman_residual"] < 1e-12
    assert best["chips_grid"] == 0.1 and (best["grid"] > 0.1) == coarser
    assert (best["coarser_grid"] is not None) == coarser
    if coarser:
        assert best["won"] < BEST_DEFAULTS and "whole multiple of" in best["coarser_grid"]
    else:
        assert best["won"] == BEST_DEFAULTS and best["states"] == 2501
    assert all(Path(path).is_file() for path in best["files"])
    if "--sessions" in options:
        played = answer["sessions"]
        assert (played["sessions"], played["first_seed"], played["last_seed"]) == (60, 7, 66)
        low, high = played["won_interval_999"]
        assert low <= played["won"] / 60 <= high and low <= best["won"] <= high
    else:
        assert "sessions" not in answer


@pytest.mark.usefixtures("clock", "fresh")
def test_a_policy_on_a_coarser_grid_does_not_claim_the_optimum(capsys, tmp_path):
    assert cli.main(["best-policy", "--time-limit", "0.01", "--out", str(tmp_path)]) == 0
    (row,) = [line for line in capsys.readouterr().out.splitlines() if line.startswith("  best policy")]
    assert row.endswith("spins expected; on the coarser grid below; the most lies between it and the ceiling)")
    assert "the most a policy of the class below reaches" not in row
