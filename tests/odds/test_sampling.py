"""Sampling an estimate: the sessions asked for, or batches until the interval
is narrow enough, the time is up or the ceiling is reached; the time is the
budget's clock, replaced here, so every stop is decided exactly."""

import json
import math
import signal
import sys

import pytest
from helpers.ctrl_c import terminal_command

from velmora_sim import cli
from velmora_sim.odds import budget, sampling
from velmora_sim.odds.budget import Budget
from velmora_sim.odds.sampling import FIRST_BATCH, WANTED_HALF_WIDTH, sample
from velmora_sim.settings import MAX_COUNT, Settings

# P(Won) below 1%: a few hundred thousand sessions give the half-width
RARE_WIN = Settings(goal=500, loss_limit=20)
EVEN = Settings(balance=500, goal=200, loss_limit=200)  # P(Won) near a half: millions needed


class Clock:
    """The budget's clock, moved by the test alone."""

    def __init__(self):
        self.now = 0.0

    def __call__(self):
        return self.now


@pytest.fixture
def clock(monkeypatch):
    fake = Clock()
    monkeypatch.setattr(budget, "clock", fake)
    return fake


def at_once(odds_core, case, seed, count):
    return odds_core.sessions(case.native(), seed, count)


@pytest.mark.parametrize(("count", "jobs"), [(1, None), (1025, 1), (3000, 3)])
def test_the_sessions_asked_for_are_played_whatever_the_time(odds_core, clock, count, jobs):
    spent = Budget(1.0)
    clock.now = 5.0
    drawn = sample(EVEN, 7, spent, jobs=jobs, sessions=count)
    assert drawn.stopped == "sessions"
    assert drawn.totals == at_once(odds_core, EVEN, 7, count)


def test_batches_go_on_until_the_interval_is_narrow_enough(odds_core, clock):
    drawn = sample(RARE_WIN, 3, Budget(10.0), jobs=2)
    assert drawn.stopped == "interval" and drawn.half_width < WANTED_HALF_WIDTH
    assert drawn.sessions > FIRST_BATCH  # more than one batch
    assert drawn.totals == at_once(odds_core, RARE_WIN, 3, drawn.sessions)  # batches continue the seeds and sums
    fewer = at_once(odds_core, RARE_WIN, 3, FIRST_BATCH)
    assert sampling.Sampled(fewer, "interval").half_width >= WANTED_HALF_WIDTH


def test_a_batch_ends_when_the_time_is_up(odds_core, clock):
    polls = []

    def progress(done, fraction):
        polls.append((done, fraction))
        clock.now = 11.0  # the first look at the work finds the time spent

    drawn = sample(EVEN, 0, Budget(10.0), jobs=2, progress=progress)
    assert drawn.stopped == "time" and drawn.half_width > WANTED_HALF_WIDTH
    assert drawn.sessions >= FIRST_BATCH and drawn.sessions % odds_core.BLOCK_SESSIONS == 0
    assert drawn.totals == at_once(odds_core, EVEN, 0, drawn.sessions)
    done = [d for d, _ in polls]
    assert done == sorted(done) and done[-1] == drawn.sessions
    assert all(0 <= fraction <= 1 for _, fraction in polls)


def test_no_time_left_still_samples_a_first_batch(odds_core, clock):
    spent = Budget(1.0)
    clock.now = 2.0
    drawn = sample(EVEN, 0, spent, jobs=2)
    assert drawn.stopped == "time" and drawn.sessions == FIRST_BATCH


@pytest.mark.parametrize(
    ("seed", "ceiling", "played"),
    [
        pytest.param(0, 3 * FIRST_BATCH, 3 * FIRST_BATCH, id="the ceiling"),
        pytest.param(MAX_COUNT - 5000, 10 * FIRST_BATCH, 5001, id="the largest seed"),
    ],
)
def test_sampling_without_a_time_limit_stops_at_the_ceiling(odds_core, clock, monkeypatch, seed, ceiling, played):
    monkeypatch.setattr(sampling, "MOST_SESSIONS", ceiling)
    drawn = sample(EVEN, seed, Budget(math.inf), jobs=3)
    assert drawn.stopped == "ceiling"
    assert drawn.totals == at_once(odds_core, EVEN, seed, played)


def json_of(capsys, *options):
    assert cli.main(["odds", "--json", "--max-states", "20", *options]) == 0
    return json.loads(capsys.readouterr().out)


class Ticking(Clock):
    """A clock on which every look takes a second."""

    def __call__(self):
        self.now += 1.0
        return self.now


def test_the_command_samples_within_its_time_limit_on_the_cores_given(capsys, monkeypatch, tmp_path):
    monkeypatch.setattr(budget, "clock", Ticking())
    estimate = json_of(capsys, "--out", str(tmp_path), "--time-limit", "3", "--jobs", "2")
    played = estimate["sessions"]
    assert estimate["method"] == "monte carlo" and played >= FIRST_BATCH
    same = json_of(capsys, "--out", str(tmp_path), "--sessions", str(played), "--jobs", "1")
    for figure in ("won", "expected_final_balance", "expected_wagered", "expected_rounds"):
        assert same[figure] == estimate[figure]


# a run that would take hours: sampling starts at once and goes on
ENDLESS = ["--max-states", "20", "--time-limit", "inf", "--sessions", str(10**15)]

# The command as a terminal runs it, but it says on stderr when its sessions start.
ANNOUNCED = """
import sys
from velmora_sim import _odds
from velmora_sim.entry_point import command
play = _odds.sessions
def announced(*args, **options):
    print("sampling", file=sys.stderr, flush=True)
    return play(*args, **options)
_odds.sessions = announced
sys.argv[0] = "velmora-play"
sys.exit(command())
"""


@pytest.mark.posix_only(reason="SIGINT sent to a child process")
def test_ctrl_c_stops_sampling_on_every_core(tmp_path):
    command = [sys.executable, "-c", ANNOUNCED, "odds", "--out", str(tmp_path), *ENDLESS]
    child = terminal_command(command, tmp_path)
    assert child.stderr.readline() == "sampling\n", child.communicate()
    child.send_signal(signal.SIGINT)
    _, err = child.communicate(timeout=30)
    assert child.returncode == 130
    assert "Interrupted" in err
    assert list(tmp_path.iterdir()) == []  # no empty run folder
