"""The single-zero roulette layout: the bets the table takes and what they cover.

A bet region is a tuple whose first item names its kind:

    ("straight", n)      one number, 0 to 36
    ("split", a, b)      two neighbours, a < b (b = a + 3, or b = a + 1 in one row)
    ("corner", tl)       tl, tl + 1, tl + 3, tl + 4
    ("street", first)    a row: first, first + 1, first + 2 (first = 1, 4, ..., 34)
    ("six_line", first)  two rows: first .. first + 5 (first = 1, 4, ..., 31)
    ("dozen", k)         12k - 11 .. 12k (k = 1, 2, 3)
    ("column", k)        the numbers n with n % 3 == k % 3 (k = 1, 2, 3)
    ("black",)           the eighteen black numbers

Gross returns (winnings plus the returned stake) follow the usual rules:
36 divided by the numbers the region covers: straight 36, split 18, street
12, corner 9, six line 6, dozen and column 3, even chance 2.
"""

from __future__ import annotations

from .chips import LIMIT_KINDS

BLACK = frozenset({2, 4, 6, 8, 10, 11, 13, 15, 17, 20, 22, 24, 26, 28, 29, 31, 33, 35})

GROSS_RETURN = {
    "straight": 36,
    "split": 18,
    "street": 12,
    "corner": 9,
    "six_line": 6,
    "dozen": 3,
    "column": 3,
    "black": 2,
}

# Which entry of the table's maximums bounds each kind of region.
_LIMIT_KIND = {
    "straight": "straight_up",
    "split": "split",
    "street": "street",
    "corner": "corner",
    "six_line": "double_street",
    "dozen": "dozen_or_column",
    "column": "dozen_or_column",
    "black": "even_chance",
}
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


def street(first) -> tuple:
    if not (_is_number(first) and 1 <= first <= 34 and first % 3 == 1):
        raise ValueError(f"there is no street starting at {first!r} on the table")
    return ("street", first)


def six_line(first) -> tuple:
    if not (_is_number(first) and 1 <= first <= 31 and first % 3 == 1):
        raise ValueError(f"there is no six line starting at {first!r} on the table")
    return ("six_line", first)


def dozen(k) -> tuple:
    if k not in (1, 2, 3) or isinstance(k, bool):
        raise ValueError(f"there is no dozen {k!r} on the table")
    return ("dozen", k)


def column(k) -> tuple:
    if k not in (1, 2, 3) or isinstance(k, bool):
        raise ValueError(f"there is no column {k!r} on the table")
    return ("column", k)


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
    if kind in ("street", "six_line"):
        return frozenset(range(region[1], region[1] + (3 if kind == "street" else 6)))
    if kind == "dozen":
        return frozenset(range(12 * region[1] - 11, 12 * region[1] + 1))
    if kind == "column":
        return frozenset(n for n in range(1, 37) if n % 3 == region[1] % 3)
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
    if kind in ("street", "six_line"):
        last = region[1] + (2 if kind == "street" else 5)
        return f"{kind.replace('_', ' ')} {region[1]}-{last}"
    if kind in ("dozen", "column"):
        return f"{kind} {region[1]}"
    return "black"
