"""Repeated calls leave no reference and no memory behind.

Each public function is called many times, on its success path and on each
of its error paths, after a warm-up. Across those calls:

- the reference counts of the arguments and of every object the host
  handed back are unchanged (a lost or an extra reference per call would
  move them by the number of calls);
- the interpreter's allocated blocks (sys.getallocatedblocks: one per live
  object) and the native heap in use (glibc's mallinfo2, which also sees
  the C++ allocations) stay flat: a leak of one object per call would add
  at least CALLS blocks, or CALLS × 16 bytes.

The host here records nothing, so that it keeps no memory of its own.
Under the sanitizers (Python allocating through their malloc) the block and
heap figures read 0 and only the reference counts are compared.
"""

from __future__ import annotations

import contextlib
import ctypes
import gc
import itertools
import os
import sys
import types

import pytest
from helpers.hostile_host import KESTROVA_OPERATIONS

CALLS = int(os.environ.get("VELMORA_LEAK_CALLS", "300"))
WARM_UP = 300
WINDOWS = 4


class _MallInfo2(ctypes.Structure):
    _fields_ = [
        (name, ctypes.c_size_t)
        for name in (
            "arena",
            "ordblks",
            "smblks",
            "hblks",
            "hblkhd",
            "usmblks",
            "fsmblks",
            "uordblks",
            "fordblks",
            "keepcost",
        )
    ]


def _native_heap():
    """Bytes in use on the C heap (0 where mallinfo2 is unavailable or
    replaced, as under AddressSanitizer)."""
    try:
        mallinfo2 = ctypes.CDLL(None).mallinfo2
    except AttributeError:
        return lambda: 0
    mallinfo2.restype = _MallInfo2
    return lambda: mallinfo2().uordblks


native_heap = _native_heap()


class Fresh:
    """Distinct, non-immortal objects to hand over and count references of."""

    @staticmethod
    def text(s):
        return "".join(list(s))

    @staticmethod
    def number(x):
        return float(str(float(x)))


class QuietHost:
    """A table that answers from fixed objects and records nothing."""

    def __init__(self, results, plan="Old way", fail=None, liveStats=True):
        self.returned = {
            "max_bets": [100, 1000, 1500, 2000, 3000, 5000, 10000],
            "get_base_units": [0.1, 0.5, 1, 5],
            "format_time": Fresh.text("0:00:10"),
            "optimize_bet_placement": plan,
            "chips": {1.0: 1},
        }
        self.results = [Fresh.text(str(r)) for r in results]
        self._feed = itertools.cycle(self.results)
        self.fail = fail or {}
        self.clock = 1000.5
        self.chart = types.SimpleNamespace(
            update_graph=self._op("update_graph"), keep_alive=self._op("keep_alive"), run=self._op("run")
        )

    def _op(self, name, answer=None):
        fail = self.fail.get(name)

        def operation(*args, **kwargs):
            if fail is not None:
                raise fail()
            return None if answer is None else answer()

        return operation

    def kestrova(self):
        r = self.returned
        answers = {
            "is_light": lambda: False,
            "bet_time_closed": lambda: True,
            "can_I_bet": lambda: True,
            "result_check": lambda: next(self._feed),
            "max_bets": lambda: r["max_bets"],
            "get_base_units": lambda: r["get_base_units"],
            "find_best_combination": lambda: r["chips"],
            "optimize_bet_placement": lambda: r["optimize_bet_placement"],
            "format_time": lambda: r["format_time"],
        }
        silent = [name for name in KESTROVA_OPERATIONS if name not in answers]
        ops = {name: self._op(name, answer) for name, answer in answers.items()}
        ops.update({name: self._op(name) for name in silent})
        return types.SimpleNamespace(**ops)

    def install(self, velmora, monkeypatch):
        monkeypatch.setattr(velmora, "Kestrova", self.kestrova())
        monkeypatch.setattr(velmora, "Vistrel", types.SimpleNamespace(VistrelPlot=lambda *a: self.chart))
        monkeypatch.setattr(velmora, "time", types.SimpleNamespace(sleep=self._op("sleep"), time=self._time))
        monkeypatch.setattr(velmora, "test", 0)
        return self

    def _time(self):
        self.clock += 1.0
        return self.clock

    def tracked(self):
        return [*self.returned.values(), *self.results, self.chart]


class Failure(Exception):
    pass


def session_args(**overrides):
    args = dict(
        casino=Fresh.text("Lumen"),
        table=Fresh.text("T1"),
        currency=Fresh.text("USD"),
        base_unit=Fresh.number(1.0),
        initial_balance=Fresh.number(1000.0),
        goal=Fresh.number(5.0),
        max_loss=Fresh.number(400.0),
        number=[Fresh.number(0.0), Fresh.number(1.5)],
        to_addr=Fresh.text("player@example.org"),
        version=Fresh.text("v2"),
        liveStats=[1],
    )
    args.update(overrides)
    return args


def held(objects):
    """Every object reachable one level down from the arguments, to count references of."""
    out = []
    for obj in objects:
        out.append(obj)
        if isinstance(obj, (list, tuple)):
            out.extend(obj)
        elif isinstance(obj, dict):
            out.extend(obj.keys())
            out.extend(obj.values())
    return out


def window(call, tracked):
    """Growth over CALLS calls: (references moved, interpreter blocks, native bytes)."""
    gc.collect()
    refs_before = [sys.getrefcount(o) for o in tracked]
    blocks_before = sys.getallocatedblocks()
    heap_before = native_heap()
    for _ in range(CALLS):
        call()
    gc.collect()
    refs_after = [sys.getrefcount(o) for o in tracked]
    moved = [(o, b, a) for o, b, a in zip(tracked, refs_before, refs_after, strict=True) if a != b]
    return moved, sys.getallocatedblocks() - blocks_before, native_heap() - heap_before


def assert_flat(call, tracked):
    """Calls `call` over a few windows of CALLS calls after a warm-up; one
    window must be flat. The interpreter's free lists and caches fill up
    during the first hundreds of calls; a leak shows in every window."""
    # Printed lines go nowhere: a capture buffer would grow with them.
    with open(os.devnull, "w") as sink, contextlib.redirect_stdout(sink):
        for _ in range(WARM_UP):
            call()
        for _ in range(WINDOWS):
            moved, blocks, heap = window(call, tracked)
            if not moved and blocks < CALLS // 2 and heap < CALLS * 16:
                return
    assert not moved, f"reference counts moved over {CALLS} calls: {moved}"
    assert blocks < CALLS // 2, f"{blocks} interpreter blocks more after {CALLS} calls"
    assert heap < CALLS * 16, f"{heap} bytes more on the native heap after {CALLS} calls"


def raising(call, kind):
    def run():
        with pytest.raises(kind):
            call()

    return run


# Sessions: a Step-1 win that reaches the goal; losses up to the Step-3
# ladder (placed through the optimiser's layers) and the loss limit; a
# waiting session whose dummy chip fails every time (swallowed).
LOSSES = [0] * 6 + [8]
SESSIONS = {
    "step-1-win": (dict(), [8], "Old way", {}),
    "ladder-and-loss-limit": (
        dict(goal=Fresh.number(500.0), max_loss=Fresh.number(200.0)),
        [0],
        ([1.0, 0.5], [1, 0]),
        {},
    ),
    "waiting-dummy-chip-fails": (
        dict(number=[Fresh.number(2.0), Fresh.number(1.5)]),
        [0, 0, 8],
        "Old way",
        {"get_base_units": Failure, "max_bets": Failure},
    ),
}
FAILING = [
    "is_light",
    "can_I_bet",
    "click_on_cheval",
    "result_check",
    "update_graph",
    "format_time",
    "send_email",
    "run",
]


@pytest.mark.parametrize("name", list(SESSIONS))
def test_sessions_leave_nothing_behind(velmora, monkeypatch, name):
    overrides, results, plan, fail = SESSIONS[name]
    host = QuietHost(results, plan, fail).install(velmora, monkeypatch)
    args = session_args(**overrides)
    assert_flat(lambda: velmora.Velmora_Strategy(**args), held(args.values()) + host.tracked())


@pytest.mark.parametrize("operation", FAILING)
def test_a_session_ended_by_a_host_error_leaves_nothing_behind(velmora, monkeypatch, operation):
    host = QuietHost([0, 0, 0, 8], "Old way", {operation: Failure}).install(velmora, monkeypatch)
    args = session_args(goal=Fresh.number(8.0))
    assert_flat(
        raising(lambda: velmora.Velmora_Strategy(**args), Failure), held(args.values()) + host.tracked() + [Failure]
    )


@pytest.mark.parametrize(
    "call, error",
    [
        (lambda v, a: v.Velmora_Strategy(*list(a.values())[:10]), TypeError),
        (lambda v, a: v.Velmora_Strategy(**a, bogus=a["casino"]), TypeError),
        (lambda v, a: v.Velmora_Strategy(a["casino"], **a), TypeError),
    ],
    ids=["too-few", "unknown-keyword", "given-twice"],
)
def test_refused_arguments_leave_nothing_behind(velmora, monkeypatch, call, error):
    QuietHost([0]).install(velmora, monkeypatch)
    args = session_args()
    assert_flat(raising(lambda: call(velmora, args), error), held(args.values()))


def test_the_settings_file_route_leaves_nothing_behind(velmora, monkeypatch, tmp_path):
    host = QuietHost([8]).install(velmora, monkeypatch)
    monkeypatch.setenv("APPDATA", str(tmp_path))
    settings = tmp_path / "Ambrisel" / "form_data.txt"
    settings.parent.mkdir()
    args = session_args(number=Fresh.number(0.0))

    def call():
        settings.write_text('{"velmora_wait": "0", "velmora_inc": "1.5"}')
        velmora.Velmora_Strategy(**args)

    assert_flat(call, held(args.values()) + host.tracked())


@pytest.mark.parametrize(
    "data, error",
    [
        ({"velmora_wait": "3", "inc": 2.5}, None),
        ({"wait": "abc", "inc": [1], "other": None}, None),  # unusable values fall back quietly
        ([1, "wait"], TypeError),  # found by membership, refused by lookup
        (5, TypeError),
    ],
    ids=["values", "fallbacks", "list", "number"],
)
def test_the_form_parser_leaves_nothing_behind(velmora, data, error):
    def call():
        return velmora.process_velmora_data(data)

    assert_flat(raising(call, error) if error else call, held([data]))


@pytest.mark.parametrize(
    "content, error",
    [('{"wait": 2, "inc": [1.5, NaN]}', None), ("", None), ("{", ValueError), (None, FileNotFoundError)],
    ids=["json", "empty", "bad-json", "missing"],
)
def test_reading_the_settings_file_leaves_nothing_behind(velmora, tmp_path, content, error):
    path = tmp_path / "form_data.txt"
    if content is not None:
        path.write_text(content)
    name = str(path)

    def call():
        return velmora.read_data_from_file(name)

    assert_flat(raising(call, error) if error else call, [name])


ANCHORED = "head\nANCHOR\nA\nB\nC\ntail\n"


@pytest.mark.parametrize("function", ["add_code_after_line", "add_code_after_two_lines", "add_code_after_three_lines"])
@pytest.mark.parametrize(
    "content, code, target, error",
    [
        (ANCHORED, "BLOCK\n", "ANCHOR", None),  # rewritten
        (ANCHORED, "BLOCK\n", "nowhere", None),  # not found, reported
        (None, "BLOCK\n", "ANCHOR", None),  # missing file, reported
        (ANCHORED, 7, "ANCHOR", None),  # the write fails part-way, reported
        (ANCHORED, "BLOCK\n", 7, None),  # the anchor test fails, reported
        (ANCHORED, "BLOCK\n", None, TypeError),  # refused arguments (one too many)
    ],
    ids=["rewrite", "not-found", "missing", "write-fails", "bad-anchor", "arguments"],
)
def test_the_installer_functions_leave_nothing_behind(plinthor, tmp_path, function, content, code, target, error):
    path = tmp_path / "host.txt"
    name = str(path)
    insert = getattr(plinthor, function)
    args = (name, code, target) if error is None else (name, code, "ANCHOR", target)

    def call():
        if content is not None:
            path.write_text(content)
        insert(*args)

    assert_flat(raising(call, error) if error else call, held(args))


AMOUNTS = dict(initial_balance=Fresh.number(100.0), goal=Fresh.number(20.0), max_loss=Fresh.number(50.0))


@pytest.mark.parametrize(
    "tool, base_unit, generator, error",
    [
        ("Velmora_Simulator", 1.0, None, None),
        ("Velmora_Simulator", 1.0, "own", None),  # a generator of the host's own: the general path
        ("Velmora_Simulator", 0.0, None, ValueError),  # a zero base unit would never end
        ("Velmora_Simulator", "x", None, TypeError),
        ("Velmora_Percentage", 1.0, None, None),
        ("Velmora_Percentage", 0.0, None, ValueError),
        ("Velmora_Percentage", [1], None, TypeError),
    ],
    ids=[
        "simulator",
        "simulator-own-generator",
        "simulator-zero",
        "simulator-text",
        "percentage",
        "percentage-zero",
        "percentage-list",
    ],
)
def test_the_analysis_tools_leave_nothing_behind(velmora, monkeypatch, tool, base_unit, generator, error):
    if generator == "own":
        monkeypatch.setattr(velmora, "random", __import__("random").Random(3))
    args = dict(base_unit=Fresh.number(base_unit) if isinstance(base_unit, float) else base_unit, **AMOUNTS)
    function = getattr(velmora, tool)

    def call():
        return function(**args)

    assert_flat(raising(call, error) if error else call, held(args.values()))


@pytest.mark.parametrize("chips, error", [([1.0, 5.0, 25.0], None), ([], ValueError)], ids=["chips", "no-chips"])
def test_the_base_unit_search_leaves_nothing_behind(velmora, monkeypatch, chips, error):
    chips = [Fresh.number(c) for c in chips]
    host = QuietHost([0]).install(velmora, monkeypatch)
    host.returned["get_base_units"] = chips
    args = dict(casino=Fresh.text("Lumen"), table=Fresh.text("T1"), currency=Fresh.text("USD"), **AMOUNTS)

    def call():
        return velmora.Velmora_Optimal_Base_Unit(**args)

    assert_flat(raising(call, error) if error else call, held(args.values()) + held([chips]))
