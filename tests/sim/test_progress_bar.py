"""The bar of a run of sessions, and every command's bars: drawn on a
terminal only, cleared when the run ends, and nothing at all elsewhere."""

import io
import itertools
import sys

import pytest

from velmora_sim import cli
from velmora_sim.progress_bar import SHOWN_AFTER, terminal, with_progress


class Terminal(io.StringIO):
    def isatty(self):
        return True


class Closed(io.StringIO):
    def isatty(self):
        raise ValueError("I/O operation on closed file")


def cleared(shown: str) -> bool:
    """Whether the bar's last frame was blanked out."""
    return "%|" in shown and shown.rsplit("%|", 1)[1].split("\r")[1].strip() == ""


@pytest.fixture
def clock(monkeypatch):
    """tqdm's clock, moved by hand."""
    now = [1000.0]
    monkeypatch.setattr("tqdm.std.time", lambda: now[0])
    return now


def test_sessions_are_counted_off_with_the_time_left(clock):
    stream = Terminal()
    seen = {}
    for seed in with_progress(range(1, 101), stream=stream):
        seen[seed] = stream.getvalue()
        clock[0] += 0.1  # a session in a tenth of a second
    assert seen[5] == ""  # nothing drawn in the first second
    frame = seen[51].split("\r")[-1].rstrip()  # 50 sessions in 5 s: 5 s left
    assert frame.startswith("sessions:  50%|") and frame.endswith("| 50/100, 00:05 left")
    assert cleared(stream.getvalue())


def test_a_run_stopped_early_clears_its_bar(clock):
    """Ctrl-C or a session that asks to stop leaves the loop: the bar goes with it."""
    stream = Terminal()
    for seed in with_progress(range(1, 101), stream=stream):
        clock[0] += 1
        if seed == 10:
            shown = stream.getvalue()
            break
    assert "9/100" in shown and stream.getvalue()[len(shown) :].strip() == ""


@pytest.mark.parametrize(
    "stream, tqdm_missing",
    [(io.StringIO(), False), (Closed(), False), (Terminal(), True)],
    ids=["not a terminal", "closed", "tqdm missing"],
)
def test_sessions_are_the_seeds_themselves_where_no_bar_is_drawn(monkeypatch, stream, tqdm_missing):
    if tqdm_missing:
        monkeypatch.setitem(sys.modules, "tqdm", None)
    seeds = range(3, 9)
    assert terminal(stream) is None
    assert with_progress(seeds, stream=stream) is seeds


# Commands whose work lasts long enough for a bar once every look at the clock
# is a second later.
COMMANDS = [
    pytest.param(["--sessions", "5", "--seed", "1"], id="play many sessions"),
    pytest.param(["best-policy", "--sessions", "5", "--seed", "1"], id="best-policy sessions"),
    pytest.param(["odds", "--time-limit", "inf"], id="odds exact solve"),  # no probe first: the bar from the start
    pytest.param(["odds", "--base-unit", "1,2"], id="odds sweep"),
]


@pytest.mark.parametrize("on_a_terminal", [True, False], ids=["terminal", "log"])
@pytest.mark.parametrize("argv", COMMANDS)
def test_a_command_draws_its_bar_on_a_terminal_and_no_frame_of_it_elsewhere(
    velmora, monkeypatch, capsys, tmp_path, argv, on_a_terminal
):
    ticks = itertools.count(1000.0, SHOWN_AFTER)
    monkeypatch.setattr("tqdm.std.time", lambda: next(ticks))
    stream = Terminal() if on_a_terminal else io.StringIO()
    monkeypatch.setattr(sys, "stderr", stream)
    assert cli.main([*argv, "--out", str(tmp_path)]) == 0
    err = stream.getvalue()
    if on_a_terminal:
        assert cleared(err)  # drawn, then cleared
    else:
        assert "\r" not in err and "%|" not in err
    assert "%|" not in capsys.readouterr().out
