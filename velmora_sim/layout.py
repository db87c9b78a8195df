"""The single-zero roulette layout: the bets the table takes and what they cover.

A bet region is a tuple whose first item names its kind:

    ("straight", n)      one number, 0 to 36
    ("split", a, b)      two neighbours, a < b (b = a + 3, or b = a + 1 in one row)
    ("corner", tl)       tl, tl + 1, tl + 3, tl + 4
    ("black",)           the eighteen black numbers

Gross returns (winnings plus the returned stake) follow the usual rules:
straight 36, split 18, corner 9, even chance 2.
"""

from __future__ import annotations

from .chips import LIMIT_KINDS

BLACK = frozenset({2, 4, 6, 8, 10, 11, 13, 15, 17, 20, 22, 24, 26, 28, 29, 31, 33, 35})

GROSS_RETURN = {"straight": 36, "split": 18, "corner": 9, "black": 2}

# Which entry of the table's maximums bounds each kind of region.
_LIMIT_KIND = {"straight": "straight_up", "split": "split", "corner": "corner", "black": "even_chance"}
LIMIT_INDEX = {region: LIMIT_KINDS.index(kind) for region, kind in _LIMIT_KIND.items()}


def colour(number: int) -> str:
    if number == 0:
        return "green"
    return "black" if number in BLACK else "red"


def _is_number(value) -> bool:
    return isinstance(value, int) and not isinstance(value, bool) and 0 <= value <= 36


def straight(n) -> tuple:
    if not _is_number(n):
        raise ValueError(f"there is no number {n!r} on the table")
    return ("straight", n)


def split(a, b) -> tuple:
    if not (_is_number(a) and _is_number(b)):
        raise ValueError(f"there is no split {a!r}-{b!r} on the table")
    low, high = min(a, b), max(a, b)
    zero_split = low == 0 and high in (1, 2, 3)
    same_column = low > 0 and high - low == 3
    same_row = low > 0 and high - low == 1 and low % 3 != 0
    if not (zero_split or same_column or same_row):
        raise ValueError(f"{a} and {b} are not neighbours: no split {a}-{b} on the table")
    return ("split", low, high)


def corner(tl) -> tuple:
    if not (_is_number(tl) and 1 <= tl <= 32 and tl % 3 != 0):
        raise ValueError(f"there is no corner with top-left number {tl!r} on the table")
    return ("corner", tl)


BLACK_REGION = ("black",)


def covers(region: tuple) -> frozenset:
    kind = region[0]
    if kind == "straight":
        return frozenset({region[1]})
    if kind == "split":
        return frozenset(region[1:])
    if kind == "corner":
        tl = region[1]
        return frozenset({tl, tl + 1, tl + 3, tl + 4})
    return BLACK


def gross_return(region: tuple, result: int) -> int:
    """Gross return per unit staked on `region` when `result` comes up."""
    return GROSS_RETURN[region[0]] if result in covers(region) else 0


def describe(region: tuple) -> str:
    kind = region[0]
    if kind == "straight":
        return f"number {region[1]}"
    if kind == "split":
        return f"split {region[1]}-{region[2]}"
    if kind == "corner":
        return f"corner {region[1]}"
    return "black"
