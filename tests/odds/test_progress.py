"""The bars of the odds and best-policy commands: on a terminal only, after
their delay, with how far the work has come and the time left, and cleared
at the end."""

import io
import itertools
import math
import os
import sys

import pytest

from velmora_sim.odds import solve, sweep
from velmora_sim.odds.progress import (
    SHOWN_AFTER,
    peak_progress,
    policy_progress,
    sampling_progress,
    sweep_progress,
)
from velmora_sim.odds.solve import TOLERANCE, native
from velmora_sim.settings import Settings

CASE = Settings(balance=500, goal=50, loss_limit=200)


class Terminal(io.StringIO):
    def isatty(self):
        return True


@pytest.fixture
def clock(monkeypatch):
    """tqdm's clock, moved by hand."""
    now = [1000.0]
    monkeypatch.setattr("tqdm.std.time", lambda: now[0])
    return now


@pytest.fixture
def ticking(monkeypatch):
    """tqdm's clock, a second later at every look: every update is drawn."""
    ticks = itertools.count(1000.0, SHOWN_AFTER)
    monkeypatch.setattr("tqdm.std.time", lambda: next(ticks))


# Each kind of bar: how it is opened on a stream, its report at the start and
# half-way through, and what it shows half-way.
BARS = [
    pytest.param(
        lambda stream: peak_progress(CASE, stream=stream),
        lambda report: report(500.0, 23),
        lambda report: report(525.0, 1234),
        ["exact odds:  50%", "peak 525.00 of 550.00, 1,234 states found"],
        id="exact solve",
    ),
    pytest.param(
        lambda stream: sampling_progress(stream=stream),
        lambda report: report(0, 0.0),
        lambda report: report(1234, 0.5),
        ["sampling:  50%", "1,234 sessions"],
        id="sampling",
    ),
    pytest.param(
        lambda stream: policy_progress(stream=stream),
        lambda report: report(0.0),
        lambda report: report(0.5),
        ["best policy:  50%"],
        id="best policy",
    ),
    pytest.param(
        lambda stream: sweep_progress(10, stream=stream),
        lambda finished: [finished() for _ in range(4)],
        lambda finished: finished(),
        ["odds:  50%", "5/10 settings"],
        id="sweep",
    ),
]


@pytest.mark.parametrize("opened, at_start, half_way, expected", BARS)
def test_a_long_run_shows_how_far_it_has_come_and_the_time_left_then_clears_it(
    clock, opened, at_start, half_way, expected
):
    stream = Terminal()
    with opened(stream) as report:
        at_start(report)
        assert stream.getvalue() == ""  # nothing in the first second
        clock[0] += 4  # half the work in 4 s: 4 s left
        half_way(report)
        shown = stream.getvalue()
        for text in [*expected, "00:04 left"]:
            assert text in shown
    assert stream.getvalue().endswith("\r")
    assert stream.getvalue()[len(shown) :].strip() == ""  # the line is blanked


@pytest.mark.parametrize("opened, at_start, half_way, expected", BARS)
def test_the_bar_is_cleared_when_the_run_is_interrupted(clock, opened, at_start, half_way, expected):
    stream = Terminal()
    with pytest.raises(KeyboardInterrupt), opened(stream) as report:
        at_start(report)
        clock[0] += SHOWN_AFTER + 1
        half_way(report)
        shown = stream.getvalue()
        raise KeyboardInterrupt
    assert expected[0] in shown and stream.getvalue()[len(shown) :].strip() == ""


def _no_tqdm(monkeypatch):
    monkeypatch.setitem(sys.modules, "tqdm", None)  # import tqdm raises ImportError
    return Terminal()


@pytest.mark.parametrize(
    "stream_for", [lambda monkeypatch: io.StringIO(), _no_tqdm], ids=["not a terminal", "tqdm missing"]
)
@pytest.mark.parametrize("opened, at_start, half_way, expected", BARS)
def test_no_bar_and_no_report_where_none_can_be_drawn(monkeypatch, stream_for, opened, at_start, half_way, expected):
    stream = stream_for(monkeypatch)
    with opened(stream) as report:
        assert report is None
    assert stream.getvalue() == ""


@pytest.mark.parametrize("opened, at_start, half_way, expected", BARS)
def test_a_run_over_within_a_second_draws_nothing(clock, opened, at_start, half_way, expected):
    stream = Terminal()
    with opened(stream) as report:
        at_start(report)
        clock[0] += SHOWN_AFTER / 2
        half_way(report)
    assert stream.getvalue() == ""


def test_the_bar_is_gone_before_a_solve_past_its_budget_samples(monkeypatch, ticking):
    """The sampled fallback does not run under a bar frozen at the peak
    where the exact solve gave up."""
    stream = Terminal()
    monkeypatch.setattr(sys, "stderr", stream)
    held = native().exact(CASE.native(), 10**6, TOLERANCE)["held_states"]
    shown_when_sampling = []
    sample = solve.sample

    def sampled(*args):
        shown_when_sampling.append(stream.getvalue())
        return sample(*args)

    monkeypatch.setattr(solve, "sample", sampled)
    odds = sweep._solve((CASE, held - 1, 200, 0, math.inf, 1), show_progress=True)
    assert odds.method == "monte carlo"
    [shown] = shown_when_sampling
    assert "exact odds:" in shown and "states found" in shown  # the bar was up while the solve ran
    *_, blanked, after = shown.split("\r")
    assert blanked.strip() == "" and after == ""  # and was cleared before sampling began


@pytest.mark.parametrize("cores", [1, 2], ids=["in this process", "on a pool"])
def test_a_sweep_is_one_bar_over_its_settings_and_keeps_their_order(monkeypatch, ticking, cores):
    stream = Terminal()
    monkeypatch.setattr(sys, "stderr", stream)
    monkeypatch.setattr(os, "cpu_count", lambda: cores)
    cases = [Settings(balance=500, goal=goal, loss_limit=200).as_played() for goal in (50, 10, 30)]
    results = sweep.solve_all(cases, 10**6, 200, 0)
    assert [odds.case for odds in results] == cases
    shown = stream.getvalue()
    counted = [shown.index(f"{k}/3 settings") for k in (1, 2, 3)]
    assert counted == sorted(counted)  # one bar, counting the settings as they are answered
    assert "exact odds:" not in shown  # and no bar of each solve's peaks
    assert shown.endswith("\r") and shown.split("\r")[-2].strip() == ""
