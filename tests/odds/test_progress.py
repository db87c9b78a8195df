"""The exact solve's progress bar: on a terminal only, after its delay, with
the peak against the target, and cleared at the end."""

import io
import itertools
import math
import sys

import pytest

from velmora_sim.odds import solve, sweep
from velmora_sim.odds.progress import SHOWN_AFTER, peak_progress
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


def test_a_long_solve_shows_the_peak_against_the_target_then_clears_it(clock):
    stream = Terminal()
    with peak_progress(CASE, stream=stream) as report:
        report(500.0, 23)
        assert stream.getvalue() == ""  # a solve as short as the defaults' shows nothing
        clock[0] += SHOWN_AFTER + 1
        report(525.5, 1234)
        shown = stream.getvalue()
        assert "exact odds:  51%" in shown
        assert "peak 525.50 of 550.00, 1,234 states found" in shown
    assert stream.getvalue().endswith("\r")
    assert stream.getvalue()[len(shown) :].strip() == ""  # the line is blanked


def test_the_bar_is_cleared_when_the_solve_is_interrupted(clock):
    stream = Terminal()
    with pytest.raises(KeyboardInterrupt), peak_progress(CASE, stream=stream) as report:
        clock[0] += SHOWN_AFTER + 1
        report(510.0, 100)
        shown = stream.getvalue()
        raise KeyboardInterrupt
    assert "peak 510.00" in shown and stream.getvalue()[len(shown) :].strip() == ""


def test_no_bar_where_the_stream_is_not_a_terminal():
    stream = io.StringIO()
    with peak_progress(CASE, stream=stream) as report:
        assert report is None
    assert stream.getvalue() == ""


def test_the_bar_is_gone_before_a_solve_past_its_budget_samples(monkeypatch):
    """The sampled fallback does not run under a bar frozen at the peak
    where the exact solve gave up."""
    ticks = itertools.count(1000.0, SHOWN_AFTER)  # every look at the clock is a second later
    monkeypatch.setattr("tqdm.std.time", lambda: next(ticks))
    stream = Terminal()
    monkeypatch.setattr(sys, "stderr", stream)
    held = native().exact(CASE.native(), 10**6, TOLERANCE)["held_states"]
    shown_when_sampling = []
    sample = solve._sampled

    def sampled(*args):
        shown_when_sampling.append(stream.getvalue())
        return sample(*args)

    monkeypatch.setattr(solve, "_sampled", sampled)
    odds = sweep._solve((CASE, held - 1, 200, 0, math.inf), show_progress=True)
    assert odds.method == "monte carlo"
    [shown] = shown_when_sampling
    assert "exact odds:" in shown and "states found" in shown  # the bar was up while the solve ran
    *_, blanked, after = shown.split("\r")
    assert blanked.strip() == "" and after == ""  # and was cleared before sampling began
