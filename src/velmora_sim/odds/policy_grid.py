"""The grid of stakes the best policy is solved on, and what a solve costs.

The exact optimum is solved on the grid of the chips' common step. When that
grid needs more memory than the budget holds, or more time than the answer
may take, the policy is solved exactly on a coarser grid instead: balances
and stakes in whole multiples of a larger step that the chips form and
that divides the table's largest maximum (`coarser_steps`). Every
stake such a policy places is then formable, so the player can follow it,
and its chance is exact; only the optimum on the finer grid is not had.
"""

from __future__ import annotations

import math
from dataclasses import dataclass

from ..chips import CURRENCIES
from ..settings import Settings

# Seconds of one core per (cell, allowed layout) pair and policy improvement:
# the improvement's scan, which cuts most pairs short. Measured: 0.31 to
# 0.43 ns on the chips' grid of 0.10 from 1,051 to 12,001 balances, 0.67 to
# 0.85 ns on grids of a single chip of 1 or 2, whose stakes reach the
# maximums sooner; a solve slower than predicted is seen from the pace of
# its improvements and stopped early.
SECONDS_PER_WORK = 0.3e-9  # on the chips' grid at a spread of 1 (below); up to 3 times that from a spread of 4
COARSER_WORK = 2.0  # the same on a coarser grid, measured on grids of a single chip
# Seconds per cell and evaluation sweep, and the sweeps a solve makes: when
# the maximums hold every stake far below the grid's height (`spread`: the
# cells over the largest whole stake), a session lasts many spins, the
# evaluations need many sweeps and the policy many improvements. Measured:
# 400 sweeps at a spread of 1, 4,000 at 12, 16,000 at 22, 880,000 at 120.
SECONDS_PER_SWEEP = 1.5e-9


def native():
    from .. import _odds

    return _odds


@dataclass(frozen=True)
class Grid:
    """A grid of balances and stakes: whole multiples of `step_cents`."""

    step_cents: int
    fine_cents: int  # the chips' common step: the finest grid there is
    cells: int  # balances from the floor to the goal

    @property
    def coarser(self) -> bool:
        return self.step_cents != self.fine_cents


def fine_step(currency: str) -> int:
    return math.gcd(*CURRENCIES[currency].chip_cents)


def cells(case: Settings, step_cents: int) -> int:
    below = case.cents(case.loss_limit) // step_cents
    above = -(-case.cents(case.goal) // step_cents)
    return below + max(above, 0) + 1


def grid(case: Settings, step_cents: int) -> Grid:
    return Grid(step_cents, fine_step(case.currency), cells(case, step_cents))


def native_amounts(case: Settings, step_cents: int, most_regions: tuple) -> tuple:
    """The native solver's arguments for a grid: its only chip is the step,
    which forms exactly the stakes of the grid (the real chips form them too)."""
    currency = CURRENCIES[case.currency]
    chips = list(currency.chip_cents) if step_cents == fine_step(case.currency) else [step_cents]
    return (
        case.cents(case.balance),
        case.cents(case.goal),
        case.cents(case.loss_limit),
        chips,
        list(currency.limit_cents),
        list(most_regions),
    )


def spread(case: Settings, step_cents: int, most_regions: tuple) -> float:
    """The grid's cells over the largest whole stake the maximums allow (at least 1)."""
    limits = CURRENCIES[case.currency].limit_cents
    largest = max((most * limit for most, limit in zip(most_regions, limits, strict=True) if most > 0), default=0)
    count = cells(case, step_cents)
    return count / max(1, min(count, largest // step_cents))


def expected_improvements(cell_count: int, spread_of_grid: float = 1.0) -> float:
    """Policy improvements until no cell switches: they grow with the log of
    the cells (14 at 1,051 balances, 18 at 2,501, 26 at 12,001) and with the
    spread (29 at 12, 123 at 120, 531 at 1,020)."""
    return max(5.0, 5.0 * math.log(cell_count) - 20.0) + spread_of_grid / 2


def expected_sweeps(spread_of_grid: float) -> float:
    return 400 + 60 * spread_of_grid**2


def predicted_seconds(case: Settings, step_cents: int, most_regions: tuple, jobs: int = 1) -> float:
    """The solve's time with its sweeps over the layouts on `jobs` cores, from
    its size alone (no solve started); the evaluations run on one."""
    size = native().best_policy_size(*native_amounts(case, step_cents, most_regions))
    apart = spread(case, step_cents, most_regions)
    coarser = 1.0 if step_cents == fine_step(case.currency) else COARSER_WORK
    per_pair = SECONDS_PER_WORK * (1 + min(apart, 4.0) / 2) * coarser
    scans = per_pair * size["pairs"] * expected_improvements(size["cells"], apart) / jobs
    return scans + SECONDS_PER_SWEEP * size["cells"] * expected_sweeps(apart)


def formable(most: int, chips: tuple[int, ...]) -> list[bool]:
    """formable[n]: the chips form n (both in units of the chips' common step)."""
    reachable = [True] + [False] * most
    for value in range(1, most + 1):
        reachable[value] = any(chip <= value and reachable[value - chip] for chip in chips)
    return reachable


def coarsest_step(case: Settings, most_regions: tuple) -> int:
    """The largest step a grid of the class can have: one stake of it must fit
    under the loss limit and under the largest maximum of a kind offered.
    A step of the chips' common step is returned even when it does not fit."""
    fine = fine_step(case.currency)
    largest = min(case.cents(case.loss_limit), largest_maximum(case, most_regions))
    return max(fine, largest // fine * fine)


def largest_maximum(case: Settings, most_regions: tuple) -> int:
    """The largest stake per region the table allows on a kind offered (cents)."""
    currency = CURRENCIES[case.currency]
    offered = [limit for limit, most in zip(currency.limit_cents, most_regions, strict=True) if most > 0]
    return max(offered, default=fine_step(case.currency))


def coarser_steps(case: Settings, most_regions: tuple) -> list[int]:
    """Every step from the finest to the coarsest, finest first, that divides
    the largest maximum: on any other grid the table's largest stake cannot
    be placed, and the policy loses more than the grid's coarseness costs
    (base 100, 1,000,000 / 100,000 / 500,000: 33.4% on the grid of 101.10 in
    20 s, 33.8% on 100.00 in 10 s; 20000 / 5600 / 10000: 62.037% on 1.20,
    62.040% on 1.60 in half the time). A coarser step the chips cannot form
    is left out (its stakes could not be placed). The finest is the chips'
    own grid, where the solver looks at what they form."""
    fine = fine_step(case.currency)
    chips = CURRENCIES[case.currency].chip_cents
    most = coarsest_step(case, most_regions) // fine
    dividing = [n for n in divisors(largest_maximum(case, most_regions) // fine) if 2 <= n <= most]
    if fine in chips:  # every multiple of a chip is formable: no need to look
        return [fine] + [fine * n for n in dividing]
    reachable = formable(most, tuple(chip // fine for chip in chips))
    return [fine] + [fine * n for n in dividing if reachable[n]]


def divisors(number: int) -> list[int]:
    """The divisors of a positive number, ascending."""
    small = [d for d in range(1, math.isqrt(number) + 1) if number % d == 0]
    return small + [number // d for d in reversed(small) if d * d != number]


def finest_fitting(steps: list[int], fits) -> int | None:
    """The first step of `steps` that `fits` (fits is monotone: once a step
    fits, every coarser one does), by bisection; None when none fits."""
    low, high = 0, len(steps)
    while low < high:
        middle = (low + high) // 2
        if fits(steps[middle]):
            high = middle
        else:
            low = middle + 1
    return steps[low] if low < len(steps) else None
