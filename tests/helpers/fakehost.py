"""A recording stand-in for the host application.

`FakeHost` plays the host modules `Kestrova` and `Vistrel` and the `time`
service. Every operation the strategy calls is appended to `host.calls` as
`(name, args, kwargs)`, with list arguments copied at the moment of the call
(the session keeps appending to the lists it hands to the chart). Pauses are
recorded as `("sleep", (seconds,), {})` in the same log, so a test sees the
calls and the pauses in one sequence; nothing really sleeps.

Answers: `host.answer(name, value_or_callable)`. A callable receives the call's
arguments; a list given to `host.script(name, values)` is answered one value
per call (the last one repeated).
"""

from __future__ import annotations

import copy
import datetime
import itertools
import types

DEFAULT_ANSWERS = {
    "is_light": False,
    "bet_time_closed": True,
    "can_I_bet": True,
    "result_check": 0,
    "max_bets": [100, 1000, 1500, 2000, 3000, 5000, 10000],
    "get_base_units": [0.1, 0.5, 1, 5, 25, 100],
    "optimize_bet_placement": "Old way",
    "format_time": "0:00:00",
}


class FixedClock(datetime.datetime):
    """`datetime` as bound on the module, with a fixed local time."""

    @classmethod
    def now(cls, tz=None):
        return cls(2026, 3, 5, 21, 30, 0)


class FakeHost:
    def __init__(self):
        self.calls: list[tuple[str, tuple, dict]] = []
        self.answers: dict[str, object] = dict(DEFAULT_ANSWERS)
        self.answers["find_best_combination"] = lambda casino, table, currency, amount, version: {amount: 1}
        self.clock = 1_000_000.0
        self.kestrova = _Operations(self, "")
        self.vistrel = types.SimpleNamespace(VistrelPlot=self._plot)
        self.time = types.SimpleNamespace(sleep=self._sleep, time=self._time)

    # -- answers ---------------------------------------------------------
    def answer(self, name, value):
        self.answers[name] = value

    def script(self, name, values):
        values = list(values)
        feed = itertools.chain(values, itertools.repeat(values[-1]))
        self.answers[name] = lambda *args, **kwargs: next(feed)

    def results(self, spins, history=(0,) * 13, latest=None):
        """Scripts the table's results: the 13 start-up history reads (k = 13
        down to 1), the latest-result read, then one result per spin. A
        session that asks for more than the script holds fails loudly."""
        feed = iter([*history, history[-1] if latest is None else latest, *spins])

        def result_check(casino, table, k):
            try:
                return next(feed)
            except StopIteration:
                raise AssertionError("the session read more results than scripted") from None

        self.answers["result_check"] = result_check

    def fail(self, name, error):
        def raise_(*args, **kwargs):
            raise error

        self.answers[name] = raise_

    # -- the log ---------------------------------------------------------
    def record(self, name, args, kwargs):
        self.calls.append((name, copy.deepcopy(args), copy.deepcopy(kwargs)))

    def names(self):
        return [name for name, _, _ in self.calls]

    def after(self, name, nth=1):
        """The log from the nth call of `name` on."""
        seen = 0
        for index, (n, _, _) in enumerate(self.calls):
            if n == name:
                seen += 1
                if seen == nth:
                    return self.calls[index:]
        raise AssertionError(f"{name} was called fewer than {nth} times")

    def calls_to(self, name):
        return [args for n, args, _ in self.calls if n == name]

    def respond(self, name, args, kwargs):
        self.record(name, args, kwargs)
        answer = self.answers.get(name)
        return answer(*args, **kwargs) if callable(answer) else answer

    # -- Vistrel and time ------------------------------------------------
    def _plot(self, *args):
        self.respond("VistrelPlot", args, {})
        return _Operations(self, "chart.")

    def _sleep(self, seconds):
        self.record("sleep", (seconds,), {})
        self.clock += seconds

    def _time(self):
        return self.clock

    def install(self, module, monkeypatch):
        """Binds this host on the loaded module for the length of a test."""
        monkeypatch.setattr(module, "Kestrova", self.kestrova)
        monkeypatch.setattr(module, "Vistrel", self.vistrel)
        monkeypatch.setattr(module, "time", self.time)
        monkeypatch.setattr(module, "datetime", FixedClock)
        return self


class _Operations:
    """Any attribute is an operation that records its call and answers."""

    def __init__(self, host: FakeHost, prefix: str):
        self._host = host
        self._prefix = prefix

    def __getattr__(self, name):
        if name.startswith("__"):
            raise AttributeError(name)
        full = self._prefix + name

        def operation(*args, **kwargs):
            return self._host.respond(full, args, kwargs)

        operation.__name__ = name
        return operation
