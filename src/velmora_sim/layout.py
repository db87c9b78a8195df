"""The single-zero roulette layout: the bets the table takes and what they cover.

A bet region is a tuple whose first item is its kind: the table-limit kind
(chips.LIMIT_KINDS) whose maximum bounds it. Dozens and columns share a kind,
as the red and black even chances would; their next item says which:

    ("straight_up", n)                one number, 0 to 36
    ("split", a, b)                   two neighbours, a < b (b = a + 3, or b = a + 1 in one row)
    ("street", first)                 a row: first, first + 1, first + 2 (first = 1, 4, ..., 34)
    ("corner", tl)                    tl, tl + 1, tl + 3, tl + 4
    ("double_street", first)          two rows: first .. first + 5 (first = 1, 4, ..., 31)
    ("dozen_or_column", "dozen", k)   12k - 11 .. 12k (k = 1, 2, 3)
    ("dozen_or_column", "column", k)  the numbers n with n % 3 == k % 3 (k = 1, 2, 3)
    ("even_chance", "black")          the eighteen black numbers

Gross returns (winnings plus the returned stake) follow the usual rules:
36 divided by the numbers the region covers: straight-up 36, split 18,
street 12, corner 9, double street 6, dozen and column 3, even chance 2.

What a player reads (`describe`) names regions as the table does: "number
17", "six line 1-6", "dozen 2", "black".
"""

from __future__ import annotations

from .chips import LIMIT_KINDS

BLACK = frozenset({2, 4, 6, 8, 10, 11, 13, 15, 17, 20, 22, 24, 26, 28, 29, 31, 33, 35})

GROSS_RETURN = {
    "straight_up": 36,
    "split": 18,
    "street": 12,
    "corner": 9,
    "double_street": 6,
    "dozen_or_column": 3,
    "even_chance": 2,
}
assert tuple(GROSS_RETURN) == LIMIT_KINDS, "one gross return per table-limit kind, in the maximums' order"

# Which entry of the table's maximums bounds each kind of region.
LIMIT_INDEX = {kind: index for index, kind in enumerate(LIMIT_KINDS)}

# What the table calls a region of a kind, where that is not the kind's own name.
_TABLE_WORDS = {"straight_up": "number", "double_street": "six line"}


def table_word(kind: str) -> str:
    """What the table calls one region of `kind` ("number" for a straight-up)."""
    return _TABLE_WORDS.get(kind, kind.replace("_", " "))


def colour(number: int) -> str:
    if number == 0:
        return "green"
    return "black" if number in BLACK else "red"


def _is_number(value) -> bool:
    return isinstance(value, int) and not isinstance(value, bool) and 0 <= value <= 36


def straight_up(n) -> tuple:
    if not _is_number(n):
        raise ValueError(f"there is no number {n!r} on the table")
    return ("straight_up", n)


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


def street(first) -> tuple:
    if not (_is_number(first) and 1 <= first <= 34 and first % 3 == 1):
        raise ValueError(f"there is no street starting at {first!r} on the table")
    return ("street", first)


def double_street(first) -> tuple:
    if not (_is_number(first) and 1 <= first <= 31 and first % 3 == 1):
        raise ValueError(f"there is no six line starting at {first!r} on the table")
    return ("double_street", first)


def dozen(k) -> tuple:
    if k not in (1, 2, 3) or isinstance(k, bool):
        raise ValueError(f"there is no dozen {k!r} on the table")
    return ("dozen_or_column", "dozen", k)


def column(k) -> tuple:
    if k not in (1, 2, 3) or isinstance(k, bool):
        raise ValueError(f"there is no column {k!r} on the table")
    return ("dozen_or_column", "column", k)


BLACK_REGION = ("even_chance", "black")

# The numbers in a row or rows from a street's or double street's first number.
_ROW_NUMBERS = {"street": 3, "double_street": 6}


def covers(region: tuple) -> frozenset:
    kind = region[0]
    if kind == "straight_up":
        return frozenset({region[1]})
    if kind == "split":
        return frozenset(region[1:])
    if kind == "corner":
        tl = region[1]
        return frozenset({tl, tl + 1, tl + 3, tl + 4})
    if kind in _ROW_NUMBERS:
        return frozenset(range(region[1], region[1] + _ROW_NUMBERS[kind]))
    if kind == "dozen_or_column":
        _, which, k = region
        if which == "dozen":
            return frozenset(range(12 * k - 11, 12 * k + 1))
        return frozenset(n for n in range(1, 37) if n % 3 == k % 3)
    return BLACK


def gross_return(region: tuple, result: int) -> int:
    """Gross return per unit staked on `region` when `result` comes up."""
    return GROSS_RETURN[region[0]] if result in covers(region) else 0


def describe(region: tuple) -> str:
    kind = region[0]
    if kind == "split":
        return f"split {region[1]}-{region[2]}"
    if kind in _ROW_NUMBERS:
        last = region[1] + _ROW_NUMBERS[kind] - 1
        return f"{table_word(kind)} {region[1]}-{last}"
    if kind == "dozen_or_column":
        return f"{region[1]} {region[2]}"
    if kind == "even_chance":
        return region[1]
    return f"{table_word(kind)} {region[1]}"
