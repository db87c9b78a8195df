"""Odd argument values in a live session: the module must do with them what
the session's Python does, in the same order.

Each case runs `Velmora_Strategy` and the plain-Python transcription in
`session_model.py` against two fresh recording hosts with the same script,
and compares the exception (type and text), the host calls, the printed
lines and, for `Recorded` floats, every operation they took part in.

How the stake plan reads at Step 3: `split_unit`, `straight_unit` and
`corner_unit` are three assignments of `base_unit * step3_mult`, so the
product is taken three times, and a fourth time for `per_area_for_total`
after the three limit tests.
"""

import decimal
import fractions
import functools
import types

import pytest
from helpers.fakehost import FakeHost, FixedClock
from helpers.session_helpers import ARGS
from helpers.session_model import velmora_strategy as model_strategy


class Recorded(float):
    """A float of the host's own: logs each arithmetic, in-place, comparison,
    rounding, truth and conversion operation it takes part in, and hands the
    logging on to the floats it produces. Text forms (str, format) and hashing
    are not logged. Each run gets its own subclass and log (`recording()`)."""

    log: list = []
    __hash__ = float.__hash__

    def __deepcopy__(self, memo):  # the host's log keeps the object itself
        return self


def _text(value):
    return float.__repr__(value) if isinstance(value, Recorded) else repr(value)


def _logged(name, base, wraps=True):
    def method(self, *args):
        type(self).log.append(f"{name}({', '.join(map(_text, (self, *args)))})")
        result = base(self, *args)
        return type(self)(result) if wraps and type(result) is float else result

    return method


for _name in (
    "__add__ __radd__ __sub__ __rsub__ __mul__ __rmul__ __truediv__ __rtruediv__ __floordiv__ __rfloordiv__ "
    "__mod__ __rmod__ __pow__ __rpow__ __neg__ __pos__ __abs__ __round__ __trunc__ __floor__ __ceil__ "
    "__eq__ __ne__ __lt__ __le__ __gt__ __ge__ __bool__ __int__"
).split():
    setattr(Recorded, _name, _logged(_name, getattr(float, _name)))
Recorded.__float__ = _logged("__float__", float.__float__, wraps=False)  # float() must give a plain float
for _name, _base in (("__iadd__", float.__add__), ("__isub__", float.__sub__), ("__imul__", float.__mul__)):
    setattr(Recorded, _name, _logged(_name, _base))


def recording():
    return type("Recorded", (Recorded,), {"log": []})


class Flips:
    """A truth value that answers from a list, one answer per test."""

    def __init__(self, *answers):
        self.answers = list(answers)

    def __bool__(self):
        return self.answers.pop(0) if len(self.answers) > 1 else self.answers[0]


# A long walk through the progression: Step 1, 2, 3 losses, continuations,
# a Step-3 win below the peak (8), one that restores it (11), Step-1 and
# Step-2 wins (17, 13), then unreadable and out-of-layout results.
LADDER = [0, 0, 0, 0, 8, 0, 11, 17, 0, 13, None, 0, 0, 5]
HIGH_STAKES = dict(initial_balance=100000, goal=100000, max_loss=100000)
CORNER_LIMIT = {"max_bets": [1000, 1000, 0, 100]}

# (id, arguments over the defaults, results, host answers, exact TypeError text where known)
CASES = [
    (
        "base-none",
        lambda R: dict(base_unit=None),
        LADDER,
        {},
        "'>' not supported between instances of 'NoneType' and 'int'",
    ),
    ("base-str", lambda R: dict(base_unit="1"), LADDER, {}, "'>' not supported between instances of 'str' and 'int'"),
    ("base-complex", lambda R: dict(base_unit=1j), LADDER, {}, None),
    ("base-decimal", lambda R: dict(base_unit=decimal.Decimal("1")), LADDER, {}, None),  # Decimal * float at Step 3
    ("base-fraction", lambda R: dict(base_unit=fractions.Fraction(1, 2)), LADDER, {}, None),
    ("base-nan", lambda R: dict(base_unit=float("nan")), [0, 0, 0], {}, None),  # no stop test ever holds
    ("base-zero", lambda R: dict(base_unit=0), LADDER, {}, None),  # refused: it would never end
    ("base-zero-waiting", lambda R: dict(base_unit=-0.0, number=[2, 1.0]), LADDER, {}, None),
    ("base-zero-goal-reached-at-once", lambda R: dict(base_unit=0.0, goal=R(0.0)), [], {}, None),
    ("base-zero-recorded", lambda R: dict(base_unit=R(0.0)), [0, 0, 0], {}, None),  # a float of the host's own
    ("base-recorded", lambda R: dict(base_unit=R(1.0)), LADDER, {}, None),
    ("base-recorded-ladder", lambda R: dict(base_unit=R(0.5), number=[0, 0.75], goal=14), LADDER, {}, None),
    ("base-recorded-over-split-limit", lambda R: dict(base_unit=R(1000.01)), LADDER, {}, None),
    ("base-recorded-rounds-onto-split-limit", lambda R: dict(base_unit=R(1000.004)), LADDER, {}, None),
    ("base-recorded-over-straight-limit", lambda R: dict(HIGH_STAKES, base_unit=R(60.0)), LADDER, {}, None),
    ("base-recorded-over-corner-limit", lambda R: dict(HIGH_STAKES, base_unit=R(60.0)), LADDER, CORNER_LIMIT, None),
    ("balance-none", lambda R: dict(initial_balance=None), LADDER, {}, None),
    ("goal-str", lambda R: dict(goal="500"), LADDER, {}, None),
    ("max-loss-none", lambda R: dict(max_loss=None), LADDER, {}, None),
    ("money-recorded", lambda R: dict(initial_balance=R(1000.004), goal=R(60.0), max_loss=R(500.0)), LADDER, {}, None),
    ("loss-limit-recorded", lambda R: dict(initial_balance=R(100.0), max_loss=R(20.0), goal=R(1.0)), LADDER, {}, None),
    ("goal-recorded-reached-at-once", lambda R: dict(goal=R(0.0)), [], {}, None),
    ("number-recorded", lambda R: dict(number=[R(2.0), R(1.5)]), [5, 5, 0, 0, 0, 0, 8, 8, 0], {}, None),
    ("number-recorded-alone", lambda R: dict(number=R(1.0)), [0, 0, 17, 5, 0], {}, None),
    ("number-nan-ladder-step", lambda R: dict(number=[0, float("nan")]), LADDER, {}, None),
    ("live-stats-recorded", lambda R: dict(liveStats=R(0.0)), [0, 17], {}, None),
    ("live-stats-turns-true", lambda R: dict(liveStats=Flips(False, True)), [0, 17], {}, None),
]


def run(strategy, host, capsys, args):
    """Plays one session; what the host saw, what it printed, how it ended."""
    capsys.readouterr()
    error = None
    try:
        strategy(**args)
    except Exception as caught:  # the fake host's own AssertionError included
        error = (type(caught), str(caught))
    return dict(error=error, calls=repr(host.calls), printed=capsys.readouterr().out)


def scripted_host(results, answers):
    host = FakeHost()
    host.results(spins=results)
    for name, value in answers.items():
        host.answer(name, value)
    return host


@pytest.mark.parametrize("case, overrides, results, answers, type_error_text", CASES, ids=[c[0] for c in CASES])
def test_odd_values_meet_the_same_operations_in_the_same_order(
    velmora, monkeypatch, capsys, case, overrides, results, answers, type_error_text
):
    expected_numbers, actual_numbers = recording(), recording()

    host = scripted_host(results, answers)
    namespace = types.SimpleNamespace(
        Kestrova=host.kestrova, Vistrel=host.vistrel, time=host.time, datetime=FixedClock, test=0
    )
    expected = run(
        functools.partial(model_strategy, namespace), host, capsys, dict(ARGS, **overrides(expected_numbers))
    )

    host = scripted_host(results, answers).install(velmora, monkeypatch)
    monkeypatch.setattr(velmora, "test", 0)
    actual = run(velmora.Velmora_Strategy, host, capsys, dict(ARGS, **overrides(actual_numbers)))

    assert actual_numbers.log == expected_numbers.log
    assert actual == expected
    if type_error_text is not None:
        assert actual["error"] == (TypeError, type_error_text)
