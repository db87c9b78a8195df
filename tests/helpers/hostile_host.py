"""A host whose every operation may answer anything or raise at any call.

`HostilePlan` (drawn by `plans()`) says, per operation, a list of answers
used one per call in turn: a value (any value of `hostile_values.values`) or
`Raise(error)`. Operations without a plan answer like a working table, so a
session gets past its first checks and reaches the deeper paths.

The session is bounded: after `budget` operations every further operation
raises `BudgetSpent`, which is outside the `Exception` hierarchy so that no
handler of the strategy swallows it. The endless behaviours of the strategy
(the light check while `is_light` stays true, the wait for an open round,
the re-reading of an empty settings file) all call a host operation on
every turn, so the budget ends them.

Operations: every `Kestrova` operation by name; `VistrelPlot` and the chart
window's `chart.update_graph`, `chart.keep_alive`, `chart.run`; `sleep` and
`time` (the module's `time`); `now` (its `datetime`); `Tk`, `withdraw` and
`askstring` (test mode); `read_data_from_file`, `process_velmora_data`,
`Velmora_Simulator` and `Velmora_Percentage` (called through the module
namespace; unplanned, the module's own functions run); `randint` (the
module's `random`, when the analysis tools are given a hostile one;
unplanned, the standard generator draws).
"""

from __future__ import annotations

import datetime
import itertools
import random
import types
from dataclasses import dataclass

from hypothesis import strategies as st

from helpers.hostile_values import Raise, exceptions, values
from helpers.velmora_names import NAMES


class BudgetSpent(BaseException):
    """Raised by every operation once the session's budget is spent."""


KESTROVA_OPERATIONS = [
    "is_light",
    "mute",
    "speak_message",
    "bet_time_closed",
    "can_I_bet",
    "result_check",
    "max_bets",
    "get_base_units",
    "find_best_combination",
    "optimize_bet_placement",
    "click_at_base_unit",
    "click_on_cheval",
    "click_on_number",
    "click_on_square",
    "click_on_black",
    "click_at_undo",
    "click_at_repeat",
    "click_at_double",
    "format_time",
    "save_balance",
    "save_data",
    "send_email",
]
OTHER_OPERATIONS = [
    "VistrelPlot",
    "chart.update_graph",
    "chart.keep_alive",
    "chart.run",
    "sleep",
    "time",
    "now",
    "Tk",
    "withdraw",
    "askstring",
    "read_data_from_file",
    "process_velmora_data",
    "randint",
    "Velmora_Simulator",
    "Velmora_Percentage",
]
OPERATIONS = KESTROVA_OPERATIONS + OTHER_OPERATIONS
STRATEGY_PARAMS = [
    "casino",
    "table",
    "currency",
    "base_unit",
    "initial_balance",
    "goal",
    "max_loss",
    "number",
    "to_addr",
    "version",
    "liveStats",
]


@dataclass
class HostilePlan:
    answers: dict  # operation -> list of answers (values or Raise)
    budget: int
    results: list  # what an unplanned result_check answers, in turn
    test_switch: object  # the module's `test`

    def __repr__(self):
        return (
            f"HostilePlan(budget={self.budget}, test={self.test_switch!r}, "
            f"results={self.results!r}, answers={self.answers!r})"
        )


class Meddle:
    """An answer that first changes the strategy module under the running
    call: removes or rebinds one of its names, reseeds or draws from the
    standard random generator, or starts a nested session from inside the
    host operation. The names are all those the module binds."""

    def __init__(self, action, name, value):
        self.action, self.name, self.value = action, name, value

    def __repr__(self):
        return f"Meddle({self.action!r}, {self.name!r}, {self.value!r})"

    def apply(self, velmora, args):
        if self.action == "delete" and hasattr(velmora, self.name):
            delattr(velmora, self.name)
        elif self.action == "rebind":
            setattr(velmora, self.name, self.value)
        elif self.action == "reenter":
            velmora.Velmora_Strategy(*args)
        elif self.action == "reseed":
            random.seed(self.value if isinstance(self.value, (int, str, bytes)) else None)
        elif self.action == "draw":
            random.random()
        return self.value


# Plain objects too: their failing attribute lookups are raised inside the
# interpreter's C code and so carry no traceback.
replacements = st.one_of(st.sampled_from([None, 0.5, 7, types.ModuleType("stripped")]), values)
meddling = st.builds(
    Meddle,
    st.sampled_from(["delete", "rebind", "reenter", "reseed", "draw"]),
    st.sampled_from(NAMES),
    replacements,
)


def answers():
    return st.lists(st.one_of(values, st.builds(Raise, exceptions()), meddling), min_size=1, max_size=3)


def plans(max_budget: int = 1500):
    return st.builds(
        HostilePlan,
        answers=st.dictionaries(st.sampled_from(OPERATIONS), answers(), max_size=4),
        budget=st.one_of(
            st.sampled_from([max_budget, 400, 150, 40, 0]), st.integers(min_value=0, max_value=max_budget)
        ),
        # Misses first: a run of them takes the session up to the Step-3 ladder.
        results=st.lists(
            st.one_of(st.sampled_from([0, 1, 36, 37, -1, 8, 11, 17, 23]), st.integers(min_value=-1, max_value=37)),
            min_size=1,
            max_size=12,
        ),
        test_switch=st.one_of(st.just(0), st.just(0), st.just(1), values),
    )


SANE_ARGUMENTS = st.fixed_dictionaries(
    {
        "casino": st.sampled_from(["Lumen", "Stake_us"]),
        "table": st.just("T1"),
        "currency": st.just("USD"),
        "base_unit": st.sampled_from([1, 0.5, 2.5, 0.125, 5]),
        "initial_balance": st.sampled_from([1000, 100, 250.75]),
        "goal": st.sampled_from([0, 10, 60, 500]),
        "max_loss": st.sampled_from([20, 100, 400]),
        "number": st.one_of(
            st.just(0),
            st.lists(st.sampled_from([0, 1, 2, 0.5, 1.5]), max_size=2),
            st.lists(st.sampled_from([0, 1, 2, 0.5, 1.5]), min_size=2, max_size=2),
        ),
        "to_addr": st.just("player@example.org"),
        "version": st.just("v2"),
        "liveStats": st.booleans(),
    }
)


def session_arguments():
    """The eleven arguments of Velmora_Strategy: a sane set with a few of
    them (often none) replaced by arbitrary values, so that sessions reach
    their deeper paths as well as their first checks."""
    spoiled = st.dictionaries(st.sampled_from(list(STRATEGY_PARAMS)), values, max_size=3)
    return st.builds(lambda sane, spoil: {**sane, **spoil}, SANE_ARGUMENTS, spoiled)


class HostileHost:
    def __init__(self, plan: HostilePlan, velmora):
        self.plan = plan
        self.velmora = velmora
        self.operations = 0
        self._turn = {}
        self._results = itertools.cycle(plan.results)
        self._clock = 1_000_000.0
        self._own = {
            name: getattr(velmora, name)
            for name in ("read_data_from_file", "process_velmora_data", "Velmora_Simulator", "Velmora_Percentage")
        }
        self.read_returned = False  # whether any settings read returned (and so emptied the file)
        self.session_args = ()  # what a nested session is started with

    def call(self, name, *args, **kwargs):
        answer = self._answer(name, *args, **kwargs)
        if name == "read_data_from_file":
            self.read_returned = True
        return answer

    def _answer(self, name, *args, **kwargs):
        self.operations += 1
        if self.operations > self.plan.budget:
            raise BudgetSpent(name)
        planned = self.plan.answers.get(name)
        if planned is None:
            return self._working(name, args)
        turn = self._turn.get(name, 0)
        self._turn[name] = turn + 1
        answer = planned[turn % len(planned)]
        if isinstance(answer, Raise):
            raise answer.error
        if isinstance(answer, Meddle):
            return answer.apply(self.velmora, self.session_args)
        return answer

    def _working(self, name, args):
        """What a working table answers."""
        if name == "result_check":
            return next(self._results)
        if name == "time":
            self._clock += 1.5
            return self._clock
        if name == "now":
            return datetime.datetime(2026, 3, 5, 21, 30)
        if name in ("VistrelPlot", "Tk"):
            return self._operations("chart." if name == "VistrelPlot" else "")
        if name in self._own:
            return self._own[name](*args)
        if name == "randint":
            return random.randint(*args)
        if name == "find_best_combination":
            return {args[3]: 1} if len(args) > 3 else {}
        return {
            "is_light": False,
            "bet_time_closed": True,
            "can_I_bet": True,
            "max_bets": [100, 1000, 1500, 2000, 3000, 5000, 10000],
            "get_base_units": [0.1, 0.5, 1, 5],
            "optimize_bet_placement": "Old way",
            "format_time": "0:00:10",
            "askstring": "17",
        }.get(name)

    def _operations(self, prefix):
        host = self

        class Operations:
            def __getattr__(self, name):
                if name.startswith("__"):
                    raise AttributeError(name)
                return lambda *args, **kwargs: host.call(prefix + name, *args, **kwargs)

        return Operations()

    def install(self):
        """Binds the host on the module (in a child process: nothing is restored)."""
        v = self.velmora
        v.Kestrova = self._operations("")
        v.Vistrel = types.SimpleNamespace(VistrelPlot=lambda *a: self.call("VistrelPlot", *a))
        v.time = types.SimpleNamespace(sleep=lambda *a: self.call("sleep", *a), time=lambda: self.call("time"))
        v.datetime = types.SimpleNamespace(now=lambda *a: self.call("now", *a))
        v.tk = types.SimpleNamespace(Tk=lambda *a: self.call("Tk", *a))
        v.simpledialog = types.SimpleNamespace(askstring=lambda *a: self.call("askstring", *a))
        v.read_data_from_file = lambda *a: self.call("read_data_from_file", *a)
        v.process_velmora_data = lambda *a: self.call("process_velmora_data", *a)
        v.test = self.plan.test_switch
        return self

    def rebind(self, *names):
        """Puts the host's operations in place of the module's `random` or
        of its own analysis functions."""
        for name in names:
            if name == "random":
                self.velmora.random = types.SimpleNamespace(randint=lambda *a: self.call("randint", *a))
            else:
                setattr(self.velmora, name, (lambda n: lambda *a: self.call(n, *a))(name))
        return self
