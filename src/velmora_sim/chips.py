"""Chips and limits per currency, and breaking an amount into chips.

The table keeps money in whole cents (Python ints), so its account is exact.
Amounts that come from the strategy are floats; `cents` reads them by their
shortest decimal text (0.15 is 15 cents, not 15.000000000000002), which is
what a player typing the amount would mean.
"""

from __future__ import annotations

from dataclasses import dataclass
from decimal import Decimal, InvalidOperation
from fractions import Fraction
from functools import cached_property, lru_cache
from math import gcd

# The kinds of the table maximums, each at its index in a currency's limits.
from ._odds import LIMIT_KINDS as LIMIT_KINDS


@dataclass(frozen=True)
class Currency:
    code: str
    chips: tuple  # chip values as the host reports them, smallest first
    limits: tuple  # table maximums in the order of LIMIT_KINDS

    @cached_property
    def chip_cents(self) -> tuple[int, ...]:
        return tuple(int(cents(chip)) for chip in self.chips)

    @cached_property
    def limit_cents(self) -> tuple[int, ...]:
        return tuple(int(cents(limit)) for limit in self.limits)


_EURO_LIKE_CHIPS = (0.1, 0.2, 0.5, 1, 2, 5, 10, 25, 100, 500)
_EURO_LIKE_LIMITS = (100, 200, 300, 400, 600, 2000, 5000)
_TENFOLD_CHIPS = (1, 2, 5, 10, 25, 50, 100, 250, 1000, 5000)
_TENFOLD_LIMITS = (1000, 2000, 3000, 4000, 6000, 20000, 50000)
_HUNDREDFOLD_CHIPS = (10, 20, 50, 100, 250, 500, 1000, 2500, 10000, 50000)
_HUNDREDFOLD_LIMITS = (10000, 20000, 30000, 40000, 60000, 200000, 500000)

CURRENCIES = {
    code: Currency(code, chips, limits)
    for codes, chips, limits in (
        (("EUR", "USD", "GBP", "CAD", "AUD", "CHF"), _EURO_LIKE_CHIPS, _EURO_LIKE_LIMITS),
        (("SEK", "NOK", "DKK"), _TENFOLD_CHIPS, _TENFOLD_LIMITS),
        (("JPY", "INR"), _HUNDREDFOLD_CHIPS, _HUNDREDFOLD_LIMITS),
    )
    for code in codes
}


def cents(amount) -> Fraction:
    """An amount of money in cents, exact; floats are read by their shortest text."""
    if isinstance(amount, bool):
        raise TypeError("a truth value is not an amount of money")
    if isinstance(amount, int):
        return Fraction(amount * 100)
    if isinstance(amount, float):
        try:
            return Fraction(Decimal(repr(amount))) * 100
        except (InvalidOperation, ValueError):
            raise ValueError(f"{amount!r} is not an amount of money") from None
    if isinstance(amount, (Fraction, Decimal)):
        return Fraction(amount) * 100
    raise TypeError(f"{amount!r} is not an amount of money")


def fmt(cents_value) -> str:
    """Cents as an amount with two decimals (exact, no float on the way)."""
    return f"{Fraction(cents_value) / 100:.2f}"


@lru_cache(maxsize=4096)
def _fewest_chips(chips: tuple[int, ...], amount: int) -> tuple[int, ...] | None:
    """Counts per chip (same order as `chips`) that sum to `amount` exactly with
    as few chips as possible, or None when no combination does."""
    step = gcd(*chips)
    if amount % step:
        return None
    units = [chip // step for chip in chips]
    target = amount // step
    # Amounts far above the largest chip are mostly made of that chip; keep the
    # table of the search small by taking those first.
    largest = max(units)
    bulk = max(0, target // largest - 2)
    rest = target - bulk * largest
    best = [0] + [None] * rest
    last = [0] * (rest + 1)
    for value in range(1, rest + 1):
        for index, unit in enumerate(units):
            if unit <= value and best[value - unit] is not None:
                candidate = best[value - unit] + 1
                if best[value] is None or candidate < best[value]:
                    best[value] = candidate
                    last[value] = index
    if best[rest] is None:
        return None
    counts = [0] * len(chips)
    counts[units.index(largest)] += bulk
    value = rest
    while value:
        counts[last[value]] += 1
        value -= units[last[value]]
    return tuple(counts)


def breakdown(chips: tuple[int, ...], amount: int) -> dict[int, int]:
    """Chips (in cents) -> count that form `amount` cents, largest chip first.

    Exact when the chips can form the amount (fewest chips); otherwise the
    largest amount below it that they can form. Chip values with count 0 are
    left out.
    """
    if amount <= 0:
        return {}
    step = gcd(*chips)
    for formed in range(amount - amount % step, 0, -step):
        counts = _fewest_chips(chips, formed)
        if counts is not None:
            return {chip: count for chip, count in sorted(zip(chips, counts, strict=True), reverse=True) if count}
    return {}


def formed_amount(counts: dict[int, int]) -> int:
    return sum(chip * count for chip, count in counts.items())
