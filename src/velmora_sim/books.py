"""What the strategy booked for each round it bet, read from what the table saw.

The strategy keeps its own balance. For a bet it debits

    round(stake per region x regions, 2)

and for a result it credits round(payout, 2), the payout summed in its own
order (the straight, then the splits, then the corners that hold the result)
on its unrounded stake per region: the base unit at Steps 1 and 2, base unit x
ladder at Step 3. The table holds what the chips formed of that stake rounded
to cents. This module gives the strategy's side of each round, so that the
ledger can name the difference.

The table tells the step of a round from the regions the player covered
(splits: Step 1; and numbers: Step 2; and corners: Step 3). The ladder follows
from the settings: 2.0 on a Step-3 entry (the round that repeats and adds the
corners), up by the ladder step after a Step-3 loss, down by it after a Step-3
win but never below 2.0. A Step-3 round whose placed stake is not the ladder's
stake rounded to cents has lost track; it gets no booking, and its difference
stays unexplained.

This replay restates in Python what common/progression.hpp holds for the
strategy and the native core alike: the step a round is at and the step
after it, the ladder's moves, the rounding of a stake and the order of a
payout. It is kept apart from those rules on purpose: it is the ledger's
independent auditor, rebuilt from what the table saw, so a fault in them
shows as a difference instead of being repeated here. It restates the rules
only: the scheme's tables (regions per step, gross returns, the ladder's
start) come from the native module.
"""

from __future__ import annotations

from dataclasses import dataclass
from fractions import Fraction

from . import _odds, layout
from .chips import cents
from .table import RoundRecord

LADDER_START = _odds.LADDER_START

# Regions the scheme covers at each step: the splits, then the numbers they
# hold as well, then the corners as well.
REGIONS_AT_STEP = _odds.REGIONS_AT_STEP

# The strategy's gross return per region holding the result (floats, as it books them).
_GROSS = _odds.GROSS_RETURN

_KINDS_AT_STEP = {
    frozenset({"split"}): 1,
    frozenset({"split", "straight_up"}): 2,
    frozenset({"split", "straight_up", "corner"}): 3,
}


@dataclass(frozen=True)
class Booking:
    """One round in the strategy's books, in cents."""

    stake: Fraction
    payout: Fraction
    per_region: float | None = None  # the stake per region as the strategy holds it, unrounded


@dataclass(frozen=True)
class StakePlan:
    """The strategy's stake plan for one round."""

    step: int
    base_unit: float
    ladder: float = LADDER_START

    @property
    def per_region(self):
        return self.base_unit if self.step <= 2 else self.base_unit * self.ladder

    def unit(self, kind: str):
        """The stake per region of a kind (0.0 for a kind not in play)."""
        in_play = {"split": 1, "straight_up": 2, "corner": 3}[kind] <= self.step
        return self.per_region if in_play else 0.0

    def total(self):
        return round(self.per_region * REGIONS_AT_STEP[self.step], 2)

    def payout(self, hits: dict[str, int]) -> float:
        """The strategy's payout when `hits` regions of each kind hold the result."""
        payout = 0.0
        if self.step >= 2 and hits.get("straight_up"):
            payout += _GROSS["straight_up"] * self.unit("straight_up")
        for _ in range(hits.get("split", 0)):
            payout += _GROSS["split"] * self.unit("split")
        if self.step >= 3:
            for _ in range(hits.get("corner", 0)):
                payout += _GROSS["corner"] * self.unit("corner")
        return payout


def meant_regions(record: RoundRecord) -> dict:
    """Region -> cents the player meant to stake there in the round."""
    return {region: stake.asked for region, stake in record.bets.items() if stake.asked}


def hits(record: RoundRecord) -> dict[str, int]:
    counts: dict[str, int] = {}
    for region in meant_regions(record):
        if layout.gross_return(region, record.result):
            counts[region[0]] = counts.get(region[0], 0) + 1
    return counts


class StrategyBooks:
    """Follows the strategy's ladder through the rounds, in order."""

    def __init__(self, base_unit, ladder_step):
        self.base_unit = base_unit
        self.ladder_step = float(ladder_step)
        self.ladder = LADDER_START
        self.last: tuple[StakePlan, bool] | None = None  # the last round booked, and whether it won

    def book(self, record: RoundRecord) -> Booking | None:
        plan = self._plan_of(record)
        if plan is None:
            return None
        payout = plan.payout(hits(record))
        self._move_ladder(plan, payout > 0.0)
        return Booking(cents(plan.total()), cents(round(payout, 2)), plan.per_region)

    def next_plan(self, balance: float, peak: float) -> StakePlan:
        """The plan the strategy made for the round after the last one booked;
        `balance` is its balance after that round, `peak` its peak before it."""
        if self.last is None:
            return StakePlan(1, self.base_unit)
        plan, won = self.last
        if won and (plan.step < 3 or balance >= peak):
            return StakePlan(1, self.base_unit)
        if plan.step < 3 and not won:
            return StakePlan(plan.step + 1, self.base_unit)
        return StakePlan(3, self.base_unit, self.ladder)

    def _plan_of(self, record: RoundRecord) -> StakePlan | None:
        meant = meant_regions(record)
        step = _KINDS_AT_STEP.get(frozenset(region[0] for region in meant))
        if step is None:
            return None
        if step < 3:
            return StakePlan(step, self.base_unit)
        if record.repeated:  # the entry: repeat, corners, double
            self.ladder = LADDER_START
            return StakePlan(3, self.base_unit, LADDER_START)
        plan = StakePlan(3, self.base_unit, self.ladder)
        if set(meant.values()) != {cents(round(plan.per_region, 2))}:
            return None
        return plan

    def _move_ladder(self, plan: StakePlan, won: bool) -> None:
        if plan.step == 3:
            if won:
                lower = self.ladder - self.ladder_step
                self.ladder = lower if lower > LADDER_START else LADDER_START
            else:
                self.ladder = self.ladder + self.ladder_step
        self.last = (plan, won)
