"""The best betting policy at the table, exact, with its certificate.

The class solved: at every spin the player places n disjoint regions of one
kind with the same stake on each (1 to 36 straight-ups, up to 18 splits, 12
streets, 6 corners, 6 six lines, 2 dozens or 2 columns, or one even chance),
each stake an amount the chips form within that kind's table maximum for the
currency, the whole stake never able to take the balance below the loss
limit; the goal is reached at initial balance + goal or above; the player may
stop at any time. The native core (velmora_sim._odds.best_policy) solves it by
policy iteration on the grid of the chips' common step and returns the
policy, its exact chance from every balance and a bound on how far the
class's optimum can lie above it.
"""

from __future__ import annotations

import functools
import math
from dataclasses import dataclass

from ..chips import CURRENCIES, LIMIT_KINDS, fmt
from ..settings import BadInput, Settings

# Disjoint regions of each table-limit kind the single-zero layout holds:
# corners take two of a row's three numbers, so there is one per pair of rows.
MOST_REGIONS = (36, 18, 12, 6, 6, 2, 1)
SINGLE_BETS = (1, 1, 1, 1, 1, 1, 1)
EVEN_CHANCE_ONLY = (0, 0, 0, 0, 0, 0, 1)

REGION_NAMES = {
    "straight_up": ("straight-up", "straight-ups"),
    "split": ("split", "splits"),
    "street": ("street", "streets"),
    "corner": ("corner", "corners"),
    "double_street": ("six line", "six lines"),
    "dozen_or_column": ("dozen", "dozens"),
    "even_chance": ("even chance", "even chances"),
}

MEMORY_BUDGET = 2 * 1024**3
PYTHON_BYTES_PER_STATE = 128  # the policy's lists as Python objects, beside the native core's
HOUSE_EDGE = 1 / 37  # every bet of the table loses this share of its stake on average


class TooManyStates(BadInput):
    """The balance grid is too fine for the memory budget: the settings are refused like any other."""

    def __init__(self, states: int, budget_states: int):
        super().__init__(
            f"the best policy needs {states:,} balance states on the grid of the smallest chip; "
            f"the memory budget holds {budget_states:,}"
        )
        self.states = states


def native():
    from .. import _odds

    return _odds


@dataclass(frozen=True)
class Layout:
    """What the policy places at one balance: `regions` disjoint regions of
    `kind` (a table-limit kind) at `stake_cents` each; kind None: no bet."""

    kind: str | None
    regions: int
    stake_cents: int

    @property
    def total_cents(self) -> int:
        return self.regions * self.stake_cents

    def describe(self) -> str:
        if self.kind is None:
            return "no bet"
        one, many = REGION_NAMES[self.kind]
        return f"{self.regions} {one if self.regions == 1 else many}"


NO_BET = Layout(None, 0, 0)


@dataclass
class BestPolicy:
    case: Settings
    won: float  # P(goal) of the policy returned, from the initial balance
    gap: float  # the class's optimum lies at most this far above `won`
    residual: float  # Bellman residual of the certificate's values
    expected_spins: float
    expected_wagered: float  # currency
    step_cents: int  # the balance grid
    start: int  # cells: the initial balance
    values: list  # P(goal) from each cell 0 .. top (the top cell is the goal)
    kinds: list  # per cell below the top: index into LIMIT_KINDS, or len(LIMIT_KINDS) for no bet
    regions: list
    stakes: list  # cents per region
    most_regions: tuple = MOST_REGIONS
    reason: str = ""  # why no bet is allowed at the start (the trivial answer)
    seconds: float = 0.0
    iterations: int = 0

    @property
    def expected_loss(self) -> float:
        """Each spin loses 1/37 of its stake on average, so a session loses
        1/37 of all it wagers (optional stopping)."""
        return self.expected_wagered * HOUSE_EDGE

    @property
    def top(self) -> int:
        return len(self.values) - 1

    @functools.cached_property
    def initial_cents(self) -> int:
        return self.case.cents(self.case.balance)

    def balance_cents(self, cell: int) -> int:
        return self.initial_cents + (cell - self.start) * self.step_cents

    def cell_of(self, balance_cents: int) -> int:
        """The cell of a balance the table shows (every such balance is on the grid)."""
        offset = balance_cents - self.initial_cents
        if offset % self.step_cents:
            raise ValueError(f"a balance of {fmt(balance_cents)} is off the grid of {fmt(self.step_cents)}")
        return self.start + offset // self.step_cents

    def layout(self, cell: int) -> Layout:
        """What the policy places at a cell; at the goal, or off the grid: no bet."""
        if not 0 <= cell < self.top or self.kinds[cell] >= len(LIMIT_KINDS):
            return NO_BET
        return Layout(LIMIT_KINDS[self.kinds[cell]], self.regions[cell], self.stakes[cell])

    def layout_at(self, balance_cents: int) -> Layout:
        return self.layout(self.cell_of(balance_cents))

    def rows(self):
        """(balance cents, layout, P(goal)) for every balance from the floor to the goal."""
        for cell, value in enumerate(self.values):
            yield self.balance_cents(cell), self.layout(cell), value


def grid_step(currency: str) -> int:
    return math.gcd(*CURRENCIES[currency].chip_cents)


def states_needed(case: Settings) -> int:
    step = grid_step(case.currency)
    below = case.cents(case.loss_limit) // step
    above = -(-case.cents(case.goal) // step)
    return below + max(above, 0) + 1


def budget_states() -> int:
    return MEMORY_BUDGET // (native().best_policy_bytes_per_state() + PYTHON_BYTES_PER_STATE)


def check_budget(case: Settings) -> None:
    states, most = states_needed(case), budget_states()
    if states > most:
        raise TooManyStates(states, most)


def trivial_reason(case: Settings) -> str:
    """Why no bet is allowed at the start, or '' when one is."""
    currency = CURRENCIES[case.currency]
    code = case.currency
    if case.cents(case.goal) <= 0:
        return "a goal of 0 is reached before the first bet"
    smallest = min(currency.chip_cents)
    if case.cents(case.loss_limit) < smallest:
        return (
            f"the loss limit of {fmt(case.cents(case.loss_limit))} {code} is below the smallest chip "
            f"({fmt(smallest)} {code}): no bet is allowed"
        )
    return ""


def solve(case: Settings, most_regions: tuple = MOST_REGIONS) -> BestPolicy:
    """The best policy of the class (or of a smaller one: `most_regions` per
    table-limit kind, 0 leaving a kind out). Raises TooManyStates."""
    import time

    started = time.perf_counter()
    reason = trivial_reason(case)
    if reason:
        return _trivial(case, reason, most_regions)
    check_budget(case)
    currency = CURRENCIES[case.currency]
    solved = native().best_policy(
        case.cents(case.balance),
        case.cents(case.goal),
        case.cents(case.loss_limit),
        list(currency.chip_cents),
        list(currency.limit_cents),
        list(most_regions),
    )
    return BestPolicy(
        case=case,
        won=solved["won"],
        gap=solved["gap"],
        residual=solved["residual"],
        expected_spins=solved["expected_spins"],
        expected_wagered=solved["expected_wagered_cents"] / 100,
        step_cents=solved["step"],
        start=solved["start"],
        values=solved["value"],
        kinds=solved["kind"],
        regions=solved["regions"],
        stakes=solved["stake_cents"],
        most_regions=tuple(most_regions),
        seconds=time.perf_counter() - started,
        iterations=solved["iterations"],
    )


@functools.lru_cache(maxsize=64)
def solve_amounts(balance, goal, loss_limit, currency: str) -> BestPolicy:
    """The best policy depends on the amounts and the table only: settings that
    differ in the scheme's own options (base unit, ladder step, wait) share it."""
    return solve(Settings(balance=balance, goal=goal, loss_limit=loss_limit, currency=currency))


def for_case(case: Settings, budget=None) -> BestPolicy:
    """The best policy of the case's amounts; `budget` (budget.Budget, None: no
    limit) is the time the answer has left."""
    return solve_amounts(case.balance, case.goal, case.loss_limit, case.currency)


def _trivial(case: Settings, reason: str, most_regions: tuple) -> BestPolicy:
    won = 1.0 if case.cents(case.goal) <= 0 else 0.0
    return BestPolicy(
        case=case,
        won=won,
        gap=0.0,
        residual=0.0,
        expected_spins=0.0,
        expected_wagered=0.0,
        step_cents=grid_step(case.currency),
        start=0,
        values=[won],
        kinds=[],
        regions=[],
        stakes=[],
        most_regions=tuple(most_regions),
        reason=reason,
    )
