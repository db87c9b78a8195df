"""Hypothesis strategies for arbitrary Python values, hostile ones included.

`values` draws plain values of every kind (None, bools, huge and negative
ints, NaN and infinities, strings with NULs and lone surrogates, bytes,
nested lists, tuples and dicts) and hostile objects: instances of classes,
some derived from int, float, str, list, tuple or dict, whose special
methods (`__eq__`, `__bool__`, `__float__`, `__int__`, `__index__`,
`__str__`, `__len__`, `__iter__`, `__getitem__`, ...) raise or return
nonsense. Every exception a hostile object raises is an instance drawn
here: `HostileError` (an ordinary exception), `HostileInterrupt` (outside
the `Exception` hierarchy, like KeyboardInterrupt) or one of the built-in
kinds, so a test can tell a raised error that went through unchanged from
one the extension made up.

Iteration through a hostile object always ends (an `__iter__` answers a
finite iterator, `__getitem__` raises IndexError from index 8 on, `__len__`
answers small or nonsensical numbers), so a loop that Python itself would
run forever is never asked of the extension.
"""

from __future__ import annotations

from hypothesis import strategies as st


class HostileError(Exception):
    """An ordinary error raised by hostile objects and hosts."""


class HostileInterrupt(BaseException):
    """An error outside `Exception`: no handler of the modules may swallow it."""


_DRAWN: list[BaseException] = []


def _drawn(error: BaseException) -> BaseException:
    _DRAWN.append(error)
    return error


def drawn_errors() -> list[BaseException]:
    """Every exception instance drawn so far in this process."""
    return _DRAWN


def exceptions():
    """Fresh exception instances, each one distinct so identity can be checked.
    The built-in kinds carry the single argument "hostile"."""
    return st.one_of(
        st.builds(HostileError, st.text(max_size=5)),
        st.builds(HostileInterrupt, st.just("interrupt")),
        st.sampled_from(
            [
                ValueError,
                TypeError,
                KeyError,
                IndexError,
                ZeroDivisionError,
                OverflowError,
                StopIteration,
                AttributeError,
                RuntimeError,
                OSError,
            ]
        ).map(lambda kind: kind("hostile")),
    ).map(_drawn)


def check_error(error: BaseException, *sentinels: type) -> None:
    """The exceptions a call may end with: any ordinary error the interpreter
    raised, or a hostile error that really was raised, as the same object;
    never a SystemError (a native failure turned into a Python error, or an
    error indicator left set on return)."""
    assert not isinstance(error, SystemError), f"native failure surfaced: {error!r}"
    if isinstance(error, sentinels):
        return
    if isinstance(error, (HostileError, HostileInterrupt)) or error.args == ("hostile",):
        assert any(error is e for e in _DRAWN), f"{error!r} is not an error a hostile object raised"
        return
    assert isinstance(error, Exception), f"{error!r} is outside the Exception hierarchy"


class Raise:
    """A planned `raise error`."""

    def __init__(self, error: BaseException):
        self.error = error

    def __repr__(self):
        return f"Raise({self.error!r})"


SPECIAL_INTS = [
    0,
    1,
    -1,
    17,
    36,
    37,
    4294967295,
    2**31,
    2**63 - 1,
    2**63,
    -(2**63) - 1,
    2**64,
    10**30,
    -(10**30),
    10**400,
]
SPECIAL_TEXTS = [
    "",
    " ",
    "None",
    "none",
    "nan",
    "-inf",
    "Infinity",
    "1e3",
    "17",
    " 5 ",
    "17.0",
    "2,5",
    "1_000",
    "\x00",
    "\ud800",
    "\udc80",
    "\n",
    "Old way",
    "Stake_us",
    "0",
    "-0.0",
    "\u2192",
    "x" * 300,
]

plain_values = st.one_of(
    st.none(),
    st.booleans(),
    st.integers(),
    st.sampled_from(SPECIAL_INTS),
    st.floats(),
    st.sampled_from([float("nan"), float("inf"), float("-inf"), -0.0, 5e-324, 1.7976931348623157e308, 0.125]),
    st.text(max_size=20),
    st.sampled_from(SPECIAL_TEXTS),
    st.binary(max_size=10),
    st.complex_numbers(max_magnitude=1e6),
    st.just(Ellipsis),
)

# The special methods a hostile object may override, and what they may
# answer instead of raising: nonsense of the wrong type or size as often as
# sensible values.
_NONSENSE = st.one_of(plain_values, st.sampled_from([NotImplemented, object(), -1, 2**64, "3", 3.0]))
_METHODS = {
    "__eq__": _NONSENSE,
    "__ne__": _NONSENSE,
    "__lt__": _NONSENSE,
    "__le__": _NONSENSE,
    "__gt__": _NONSENSE,
    "__ge__": _NONSENSE,
    "__hash__": st.one_of(st.integers(), st.sampled_from(["h", 1.5, None])),
    "__bool__": st.one_of(st.booleans(), st.sampled_from([0, 1, None, "yes", 2.0])),
    "__float__": st.one_of(st.floats(), st.sampled_from([1, "1.0", None, True])),
    "__int__": st.one_of(st.integers(), st.sampled_from([1.5, "1", None, True])),
    "__index__": st.one_of(st.integers(min_value=-3, max_value=40), st.sampled_from([1.5, "1", None, 2**64])),
    "__str__": st.one_of(st.text(max_size=10), st.sampled_from(SPECIAL_TEXTS + [None, 1, b"x"])),
    "__format__": st.one_of(st.text(max_size=10), st.sampled_from([None, 1])),
    "__len__": st.sampled_from([0, 1, 2, 3, 11, -1, 2**64, "3", 3.0, None]),
    "__round__": _NONSENSE,
    "__add__": _NONSENSE,
    "__radd__": _NONSENSE,
    "__sub__": _NONSENSE,
    "__rsub__": _NONSENSE,
    "__mul__": _NONSENSE,
    "__rmul__": _NONSENSE,
    "__truediv__": _NONSENSE,
    "__neg__": _NONSENSE,
    "__contains__": _NONSENSE,
    "__call__": _NONSENSE,
    "__getattr__": _NONSENSE,
}
# __iter__ and __getitem__ take their answers from the recursive strategy.
_BASES = [object, object, object, int, float, str, list, tuple, dict]


def _method(name, answer):
    if isinstance(answer, Raise):
        error = answer.error

        def method(self, *args, **kwargs):
            raise error
    elif name == "__iter__":
        items = answer if isinstance(answer, list) else None

        def method(self):
            return iter(items) if items is not None else answer
    elif name == "__getitem__":

        def method(self, key):
            if isinstance(key, int) and not 0 <= key < 8:
                raise IndexError(key)
            return answer
    else:

        def method(self, *args, **kwargs):
            return answer

    method.__name__ = name
    return method


def _instance(base, plan):
    namespace = {name: _method(name, answer) for name, answer in plan.items()}
    if "__eq__" in namespace and "__hash__" not in namespace and base is object:
        namespace["__hash__"] = object.__hash__  # hashable unless the plan says otherwise
    # A readable repr that runs none of the planned methods, for reports.
    namespace["__repr__"] = lambda self: f"<hostile {base.__name__} {plan!r}>"
    cls = type("Hostile" + base.__name__.capitalize(), (base,), namespace)
    seed = {int: 17, float: 2.5, str: "17", list: [1, 2], tuple: (8, 11), dict: {"wait": 3}}.get(base)
    return cls() if seed is None else cls(seed)


def _hostile(children):
    answer_of = {name: st.one_of(answers, st.builds(Raise, exceptions())) for name, answers in _METHODS.items()}
    answer_of["__iter__"] = st.one_of(st.lists(children, max_size=4), children, st.builds(Raise, exceptions()))
    answer_of["__getitem__"] = st.one_of(children, st.builds(Raise, exceptions()))
    plan = st.fixed_dictionaries({}, optional=answer_of)
    return st.builds(_instance, st.sampled_from(_BASES), plan)


values = st.recursive(
    plain_values,
    lambda children: st.one_of(
        _hostile(children),
        st.lists(children, max_size=4),
        st.tuples(children, children),
        st.dictionaries(st.one_of(st.text(max_size=12), st.integers()), children, max_size=4),
    ),
    max_leaves=8,
)
