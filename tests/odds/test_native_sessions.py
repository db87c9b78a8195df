"""The native Monte Carlo against Python's generator and against whole
sessions of the strategy module on the simulated table, seed by seed."""

import contextlib
import io
import random

import pytest

from velmora_sim.output import silent
from velmora_sim.session import play
from velmora_sim.settings import Settings
from velmora_sim.wheel import Wheel


@pytest.mark.parametrize("seed", [0, 3, 2**32 - 1, 2**32, 2**40 + 5, -7, 2**63 - 1])
def test_wheel_draws_what_python_random_draws(odds_core, seed):
    python = random.Random(seed)
    assert odds_core.wheel(seed, 2000) == [python.randint(0, 36) for _ in range(2000)]
    # the native sessions draw the board the simulated wheel shows before the first round
    board = odds_core.EARLIER_RESULTS
    assert odds_core.wheel(seed, board + 5)[:board] == Wheel(seed).history


SETTINGS = [
    pytest.param({}, 200, id="defaults"),
    pytest.param({"base_unit": 0.5, "ladder_step": 0.25, "loss_limit": 300}, 40, id="sub-cent-ladder"),
    pytest.param({"base_unit": 20, "balance": 10000, "goal": 100, "loss_limit": 9500}, 40, id="table-maximum"),
    pytest.param({"wait": 2}, 40, id="wait"),
    # the first stake crosses the loss limit: the sessions wait out their run of misses, then stop
    pytest.param({"wait": 2, "loss_limit": 10}, 40, id="wait-near-the-floor"),
]


@pytest.mark.parametrize(("changes", "seeds"), SETTINGS)
def test_native_session_is_the_simulated_tables_session(odds_core, changes, seeds):
    settings = Settings(**changes)
    played, native = [], []
    for seed in range(seeds):
        with contextlib.redirect_stdout(io.StringIO()):
            run = play(Settings(**changes, seed=seed), None, say=silent)
        assert run.error is None
        played.append((run.outcome, run.final_balance, run.spins_read))
        outcome, final_balance, _, rounds, _ = odds_core.session(settings.native(), seed)
        native.append((outcome, final_balance, rounds))
    assert native == played


# seeds are prepared four at a time; across 2**32 their keys change length
@pytest.mark.parametrize("first", [100, 2**32 - 150])
def test_totals_add_up_the_single_sessions(odds_core, first):
    case = Settings(balance=500, goal=50, loss_limit=200)
    singles = [odds_core.session(case.native(), seed) for seed in range(first, first + 301)]
    totals = odds_core.sessions(case.native(), first, 301)
    assert totals["sessions"] == 301
    assert totals["outcomes"]["Won"] == sum(1 for s in singles if s[0] == "Won")
    assert totals["final_sum"] == pytest.approx(sum(s[1] for s in singles))
    assert totals["spins"] == sum(s[2] for s in singles)
    assert totals["wagered"] == pytest.approx(sum(s[4] for s in singles))
