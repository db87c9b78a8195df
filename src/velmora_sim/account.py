"""The table's account at the end of a session, beside the strategy's balance,
and the loss limit the account can cross.

The strategy stops before a bet that could take its own balance more than
the loss limit below the start. It books its Step-3 stakes unrounded while
the cloth holds only what the table's chips form of them, and a winning spin
pays the strategy on the stake it booked: its balance can end above the
account, and the account below the loss limit, though the strategy kept to
it. The player loses what the account lost; this module says so, and how
far the rounding can move the two apart in one spin.
"""

from __future__ import annotations

import math
from dataclasses import dataclass
from fractions import Fraction

from . import _odds, layout
from .chips import CURRENCIES, cents, fmt

_STEP_3_REGIONS = (
    [layout.split(a, b) for a, b in _odds.SPLITS]
    + [layout.straight_up(n) for n in _odds.STRAIGHTS]
    + [layout.corner(top_left) for top_left in _odds.CORNER_TOP_LEFTS]
)


@dataclass(frozen=True)
class AccountEnd:
    """How a session ended at the table: amounts in cents."""

    currency: str
    start: int
    loss_limit: int
    account: int
    strategy: Fraction | None  # the strategy's balance; None when it reported none

    @property
    def lost(self) -> int:
        return self.start - self.account

    @property
    def below_limit(self) -> int:
        """How far the account ended below the loss limit (0: not below)."""
        return max(0, self.lost - self.loss_limit)

    def balance_line(self) -> str:
        c = self.currency
        strategy = "not reported" if self.strategy is None else f"{fmt(self.strategy)} {c}"
        return f"Table's account: {fmt(self.account)} {c} (the strategy's balance: {strategy})"

    def limit_line(self) -> str:
        """One line when the account ended below the loss limit, else ""."""
        if not self.below_limit:
            return ""
        c = self.currency
        return (
            f"The table's account ended {fmt(self.below_limit)} {c} below the loss limit: the player lost "
            f"{fmt(self.lost)} {c} against a limit of {fmt(self.loss_limit)} {c} (the strategy books its Step-3 "
            f"stakes unrounded; the chips on the cloth are fewer)"
        )

    def lines(self) -> list[str]:
        return [self.balance_line()] + ([self.limit_line()] if self.below_limit else [])


def account_end(settings, account: int, strategy_balance) -> AccountEnd:
    """The end of a session played with `settings` whose table's account is `account` cents."""
    return AccountEnd(
        currency=settings.currency,
        start=int(cents(settings.balance)),
        loss_limit=int(cents(settings.loss_limit)),
        account=int(account),
        strategy=None if strategy_balance is None else cents(strategy_balance),
    )


def largest_shortfall(base_unit, ladder_step, chip_step: int) -> Fraction:
    """The most, in cents, by which a Step-3 stake per region (base unit x
    ladder) exceeds what chips in multiples of `chip_step` cents form of it.
    The ladder is its start plus whole ladder steps, so the stakes' remainders
    modulo the chip step are the start's remainder plus multiples of the
    stakes' common step."""
    unit = cents(base_unit)
    start = Fraction(_odds.LADDER_START) * unit
    common = fraction_gcd(unit * cents(ladder_step) / 100, Fraction(chip_step))
    return chip_step - common + start % common


def largest_gain_per_spin(base_unit, ladder_step, currency: str) -> Fraction:
    """The most, in cents, that one Step-3 spin can put the strategy's balance
    above the table's account: on the result that pays the most regions, the
    strategy is paid on its booked stakes and the table on the chips."""
    chip_step = math.gcd(*CURRENCIES[currency].chip_cents)
    shortfall = largest_shortfall(base_unit, ladder_step, chip_step)
    paid = max(
        sum(layout.gross_return(region, result) for region in _STEP_3_REGIONS) for result in range(_odds.POCKETS)
    )
    return shortfall * (paid - len(_STEP_3_REGIONS))


def fraction_gcd(a: Fraction, b: Fraction) -> Fraction:
    """The largest fraction that both are whole multiples of."""
    return Fraction(math.gcd(a.numerator * b.denominator, b.numerator * a.denominator), a.denominator * b.denominator)
