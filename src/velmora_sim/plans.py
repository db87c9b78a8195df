"""Layered placement plans: the same stake on K regions with few clicks.

A plan is a list of layers. Laying layer i selects its chip and clicks every
region once; then the double control is pressed doubles[i] times, which
doubles everything on the table. With layers (c0, d0), (c1, d1) each region
ends with (c0 * 2**d0 + c1) * 2**d1.

Cost in clicks: a layer costs one chip selection plus K region clicks, a
press of double costs one click. The search below is exact: for every amount
up to the target it keeps the cheapest way to reach it, where the last layer
(chip c, then d doubles) turns the amount v = (u + c) * 2**d into one built
from the cheaper amount u.
"""

from __future__ import annotations

from math import gcd


class _PlanTable:
    """Cheapest plan for every amount 0..n (in units of the chips' common step)."""

    def __init__(self, chips: tuple[int, ...], regions: int):
        self.chips = sorted(set(chips))
        self.layer_cost = regions + 1
        self.cost: list[int | None] = [0]
        self.last: list[tuple[int, int] | None] = [None]  # (chip, doubles) of the last layer

    def extend_to(self, amount: int) -> None:
        for value in range(len(self.cost), amount + 1):
            best, choice = None, None
            doubles = 0
            while value % (1 << doubles) == 0:
                before_doubles = value >> doubles
                for chip in self.chips:
                    if chip > before_doubles:
                        break
                    previous = self.cost[before_doubles - chip]
                    if previous is None:
                        continue
                    total = previous + self.layer_cost + doubles
                    if best is None or total < best:
                        best, choice = total, (chip, doubles)
                doubles += 1
            self.cost.append(best)
            self.last.append(choice)

    def plan(self, amount: int) -> list[tuple[int, int]] | None:
        self.extend_to(amount)
        if self.cost[amount] is None:
            return None
        layers = []
        value = amount
        while value:
            chip, doubles = self.last[value]
            layers.append((chip, doubles))
            value = (value >> doubles) - chip
        layers.reverse()
        return layers


_TABLES: dict[tuple, _PlanTable] = {}

# Beyond this many units the search is not worth its memory; such stakes are
# far above any table's maximum anyway.
MAX_UNITS = 50_000


def cheapest_layers(chips: tuple[int, ...], per_region: int, regions: int) -> list[tuple[int, int]] | None:
    """Layers (chip in cents, doubles) that put exactly `per_region` cents on
    each of `regions` regions with the fewest clicks, or None."""
    if per_region <= 0 or regions <= 0:
        return None
    step = gcd(*chips)
    if per_region % step or per_region // step > MAX_UNITS:
        return None
    units = tuple(sorted(chip // step for chip in chips))
    table = _TABLES.setdefault((units, regions), _PlanTable(units, regions))
    layers = table.plan(per_region // step)
    if layers is None:
        return None
    return [(chip * step, doubles) for chip, doubles in layers]


def clicks(layers: list[tuple[int, int]], regions: int) -> int:
    return sum(regions + 1 + doubles for _, doubles in layers)
