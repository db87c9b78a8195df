"""One setting of a session, as the native core and bold play take it."""

from __future__ import annotations

from dataclasses import dataclass

from ..chips import CURRENCIES, LIMIT_KINDS, cents

# Indices of the table maximums that the scheme and bold play consult.
_STRAIGHT, _SPLIT, _CORNER, _EVEN = map(LIMIT_KINDS.index, ("straight_up", "split", "corner", "even_chance"))


@dataclass(frozen=True)
class OddsCase:
    base_unit: float
    balance: float
    goal: float
    loss_limit: float
    ladder_step: float
    wait: int = 0
    currency: str = "EUR"

    def native(self) -> dict:
        """The settings dict of velmora_sim._odds: the session's numbers as the
        strategy receives them, and the table maximums of the currency."""
        limits = CURRENCIES[self.currency].limits
        return {
            "base_unit": float(self.base_unit),
            "initial_balance": float(self.balance),
            "goal": float(self.goal),
            "max_loss": float(self.loss_limit),
            "ladder_step": float(self.ladder_step),
            "straight_up_max": float(limits[_STRAIGHT]),
            "split_max": float(limits[_SPLIT]),
            "corner_max": float(limits[_CORNER]),
            "wait": int(self.wait),
        }

    def cents(self, amount) -> int:
        return int(cents(round(amount, 2)))

    @property
    def even_chance_max_cents(self) -> int:
        return CURRENCIES[self.currency].limit_cents[_EVEN]

    @property
    def chip_cents(self) -> list[int]:
        return list(CURRENCIES[self.currency].chip_cents)

    def describe(self) -> str:
        wait = f", wait {self.wait}" if self.wait else ""
        return (
            f"base unit {self.base_unit} {self.currency}, balance {self.balance}, goal +{self.goal}, "
            f"loss limit -{self.loss_limit}, ladder step {self.ladder_step}{wait}"
        )
