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


LARGEST_SEED = 2**63 - 1


# counts off the block and lane sizes; the last run ends on the largest seed
RUNS = [(0, 1), (5, 1023), (5, 1025), (2**32 - 2000, 3 * 1024 + 7), (LARGEST_SEED - 2500, 2501)]
# sub-cent stakes put balances on half-cents, where rounding takes its exact path on the threads
SUB_CENT = {"base_unit": 0.1, "balance": 1000, "goal": 100, "loss_limit": 500, "ladder_step": 0.25}


@pytest.mark.parametrize(
    ("changes", "first", "count"),
    [({}, first, count) for first, count in RUNS] + [(SUB_CENT, 11, 2100)],
)
def test_totals_are_the_same_on_any_number_of_threads(odds_core, changes, first, count):
    settings = Settings(**changes).native()
    one = odds_core.sessions(settings, first, count)
    assert one["sessions"] == count
    for jobs in (2, 3, 8):
        assert odds_core.sessions(settings, first, count, jobs) == one  # floats included, to the bit


def test_a_run_continued_from_a_block_adds_up_as_one_run(odds_core):
    settings = Settings().native()
    block = odds_core.BLOCK_SESSIONS
    whole = odds_core.sessions(settings, 9, 5 * block + 3, 4)
    first = odds_core.sessions(settings, 9, 2 * block, 2)
    assert odds_core.sessions(settings, 9 + 2 * block, 3 * block + 3, 3, so_far=first) == whole


def test_a_stopped_run_holds_the_sessions_from_the_first(odds_core):
    settings = Settings().native()
    block = odds_core.BLOCK_SESSIONS
    asked = []

    def stop(done):
        asked.append(done)
        return done >= 3 * block

    stopped = odds_core.sessions(settings, 40, 10**12, 4, stop=stop)
    played = stopped["sessions"]
    assert 3 * block <= played < 10**12 and played % block == 0
    assert asked == sorted(asked) and asked[-1] <= played
    assert stopped == odds_core.sessions(settings, 40, played)


@pytest.mark.parametrize(
    ("stop", "error"),
    [
        pytest.param(lambda done: 1 / 0, ZeroDivisionError, id="stop raises"),
        pytest.param(lambda done: Falsy(), RuntimeError, id="its answer has no truth"),
    ],
)
def test_an_error_of_stop_ends_the_run_and_is_raised(odds_core, stop, error):
    with pytest.raises(error):
        odds_core.sessions(Settings().native(), 0, 10**12, 2, stop=stop)


class Falsy:
    def __bool__(self):
        raise RuntimeError("no truth value")


@pytest.mark.parametrize(
    ("first", "count", "jobs", "message"),
    [
        (0, -1, 1, "count must not be negative"),
        (0, 10, 0, "jobs must be at least 1"),
        (LARGEST_SEED - 2, 4, 1, "the seeds run past the largest 64-bit integer"),
    ],
)
def test_runs_that_cannot_be_played_are_refused(odds_core, first, count, jobs, message):
    with pytest.raises(ValueError, match=message):
        odds_core.sessions(Settings().native(), first, count, jobs)


def test_no_sessions_leave_the_totals_as_they_were(odds_core):
    settings = Settings().native()
    before = odds_core.sessions(settings, 0, 10)
    assert odds_core.sessions(settings, 10, 0, 4, so_far=before) == before


def test_balances_past_the_integer_rounding_are_rounded_by_python_on_the_threads(odds_core):
    # above 2**53 hundredths, rounding to cents is the interpreter's, under its lock
    settings = {**Settings(base_unit=0.1, ladder_step=0.25).native(), "initial_balance": 2e14 + 0.125}
    assert odds_core.sessions(settings, 0, 3000, 4) == odds_core.sessions(settings, 0, 3000)
