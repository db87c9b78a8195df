"""One table of the scheme's branches, played by the live session on the fake
host and stepped through by the odds model (`_odds.trace`), compared after
every spin: the balance, the step and ladder the next pass bets at, its
stake (0 while waiting), whether the session stops, and the label.

What the live session shows of itself: the chart point of each pass (the
balance before the bet and the stake), the placement calls of the pass
(splits only: Step 1; numbers: Step 2; corners or the double: Step 3) and
the ladder in its "[VL]" lines. A row that does not end in a stop runs the
fake host out of results, which ends the live session with the host's error.
"""

import builtins
import re

import pytest
from helpers.fakehost import FakeHost

from velmora_sim import _odds

LIMITS = [100, 1000, 1500, 2000, 3000, 5000, 10000]  # the fake host's own
SPLIT_LOW = [5000, 1000, 0, 5000, 0, 0, 0]
CORNER_LOW = [1000, 1000, 0, 100, 0, 0, 0]
MISSES = (0, 5, 36)

# (id, settings over the defaults, max_bets, history, results, expected stop, expected label)
ROWS = [
    ("step-1-win", {}, LIMITS, None, [8, 0], None, None),
    ("step-2-win", {}, LIMITS, None, [0, 13, 0], None, None),
    ("step-2-loss", {}, LIMITS, None, [0, 0], None, None),
    ("step-3-entry", {}, LIMITS, None, [0, 0, 0, 0], None, None),
    ("step-3-win-below-peak", {}, LIMITS, None, [0, 0, 0, 0, 8, 0], None, None),
    # 900 - round(31 x 3.125, 2) + round(63 x 3.125, 2) = 1000, the peak
    ("step-3-win-at-peak", dict(ladder_step=1.125), LIMITS, None, [0, 0, 0, 10, 0], None, None),
    ("step-3-win-above-peak", {}, LIMITS, None, [0, 0, 0, 17, 0], None, None),
    ("ladder-back-to-start", dict(ladder_step=1.5), LIMITS, None, [0, 0, 0, 8, 0, 0], None, None),
    (
        "split-maximum",
        dict(base_unit=400, max_loss=99000, initial_balance=100000),
        SPLIT_LOW,
        None,
        [0, 0, 0],
        "table maximum",
        "Table Limit",
    ),
    (
        "straight-maximum",
        dict(base_unit=30, max_loss=9000, initial_balance=10000),
        LIMITS,
        None,
        [0, 0, 0, 0],
        "table maximum",
        "Table Limit",
    ),
    (
        "corner-maximum",
        dict(base_unit=40, max_loss=9000, initial_balance=10000),
        CORNER_LOW,
        None,
        [0, 0, 0],
        "table maximum",
        "Table Limit",
    ),
    ("refused-before-the-first-spin", dict(base_unit=1000.01), LIMITS, None, [], "table maximum", "Tied"),
    ("loss-floor-stop", dict(initial_balance=100, max_loss=20), LIMITS, None, [0], "loss limit", "Table Limit"),
    ("goal-reached-exactly", dict(initial_balance=100, goal=7), LIMITS, None, [8], "goal", "Won"),
    ("wait-met-by-history", dict(wait=3), LIMITS, (8,) * 10 + MISSES, [0, 8, 0], None, None),
    ("wait-met-later", dict(wait=2), LIMITS, (0,) * 12 + (8,), [5, 11, 5, 6, 0, 8, 5], None, None),
    # the first stake of 11 would cross the floor: not tested until the wait is over
    (
        "wait-near-the-floor",
        dict(wait=2, initial_balance=100, max_loss=10),
        LIMITS,
        (0,) * 12 + (8,),
        [5, 6],
        "loss limit",
        "Tied",
    ),
]
DEFAULTS = dict(base_unit=1, initial_balance=1000, goal=500, max_loss=500, ladder_step=1.0, wait=0)

LADDER_LINE = re.compile(r"\[VL\] (?:Enter Step 3: ladder = |Step3 (?:loss|win).* → )(\S+)")


def live(velmora, monkeypatch, settings, limits, history, results):
    host = FakeHost().install(velmora, monkeypatch)
    monkeypatch.setattr(velmora, "test", 0)
    host.answer("max_bets", limits)
    host.results(spins=results, history=history or (0,) * 13)
    monkeypatch.setattr(builtins, "print", lambda *args, **kwargs: host.record("print", args, kwargs))
    try:
        velmora.Velmora_Strategy(
            "Lumen",
            "T1",
            "USD",
            settings["base_unit"],
            settings["initial_balance"],
            settings["goal"],
            settings["max_loss"],
            [settings["wait"], settings["ladder_step"]],
            "p@example.org",
            "v2",
            True,
        )
    except AssertionError as ran_out:
        assert str(ran_out) == "the session read more results than scripted"
    monkeypatch.undo()
    return host


def live_spins(host, count):
    """(balance, step, ladder, stake, stop) after each spin, as the host saw it."""
    names = host.names()
    reads = [i for i, name in enumerate(names) if name == "result_check"][14:]  # after the start-up's 14
    finished = "save_data" in names
    ladder, spins = 2.0, []
    for k in range(1, count + 1):
        end = reads[k] if k < len(reads) else len(names)
        segment = host.calls[reads[k - 1] : end]
        for name, args, _ in segment:
            found = LADDER_LINE.match(args[0]) if name == "print" else None
            if found:
                ladder = float(found.group(1))
        points = [args for name, args, _ in segment if name == "chart.update_graph"]
        balance = points[0][2][-1]
        if finished and k == count:
            spins.append((balance, None, None, None, True))
            continue
        placed = {name for name, _, _ in segment}
        step = (
            3
            if placed & {"click_on_square", "click_at_double", "optimize_bet_placement"}
            else (2 if "click_on_number" in placed else 1)
        )
        spins.append((balance, step, ladder if step == 3 else 2.0, points[0][3], False))
    return spins


def model_spins(trace):
    rows = []
    for spin in trace["spins"]:
        stop = spin["stop"] is not None
        if stop:
            rows.append((spin["balance"], None, None, None, True))
        else:
            rows.append((spin["balance"], spin["step"], spin["ladder"], spin["stake"], False))
    return rows


@pytest.mark.parametrize(
    "settings, limits, history, results, stop, label", [row[1:] for row in ROWS], ids=[row[0] for row in ROWS]
)
def test_live_session_and_odds_model_take_the_same_branch(
    velmora, monkeypatch, settings, limits, history, results, stop, label
):
    settings = dict(DEFAULTS, **settings)
    history = history or (0,) * 13
    native = dict(settings, straight_up_max=limits[0], split_max=limits[1], corner_max=limits[3])
    trace = _odds.trace(native, list(history), history[-1], results)
    assert len(trace["spins"]) == len(results) or stop, "a row's results are all read unless it stops"

    host = live(velmora, monkeypatch, settings, limits, history, results)

    assert live_spins(host, len(trace["spins"])) == model_spins(trace)
    assert trace["stop"] == stop
    if stop is not None:
        record = host.calls_to("save_data")[0][0]
        assert (record[6], record[7]) == (
            trace["spins"][-1]["balance"] if trace["spins"] else round(settings["initial_balance"], 2),
            label,
        )
        assert trace["label"] == label


# The label of a final balance at and beside each line it is drawn from:
# the target (1500), the start (1000) and the floor (500).
@pytest.mark.parametrize(
    "balance, label",
    [
        (1500, "Won"),
        (1500.01, "Won"),
        (1499.99, "Table Limit"),
        (1000, "Tied"),
        (1000.01, "Table Limit"),
        (999.99, "Table Limit"),
        (500, "Table Limit"),
        (499.99, "Lost"),
    ],
)
def test_labels_at_their_boundaries(balance, label):
    native = dict(DEFAULTS, straight_up_max=LIMITS[0], split_max=LIMITS[1], corner_max=LIMITS[3])
    assert _odds.label(native, balance) == label
