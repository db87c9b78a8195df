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
import time
from collections.abc import Callable
from dataclasses import dataclass

from ..chips import CURRENCIES, LIMIT_KINDS, fmt
from ..settings import BadInput, Settings
from . import policy_grid
from .budget import DEFAULT_TIME_LIMIT, Budget, cores, limit_text, over_limit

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
# Of the time that remains, the share one solve may take: when it runs past,
# what is left solves a coarser grid, predicted with the solve's speed as seen.
ATTEMPT_SHARE = 0.8
SLOWER = 4.0  # how much slower than predicted a solve that ran past is taken to be
PACE_AFTER = 3  # improvements after the first that the pace is taken over


class Unavailable(BadInput):
    """No best policy within the memory or the time: the text says why.
    `best-policy` refuses with it; `odds` shows it as the reason for n/a."""


class TooManyStates(Unavailable):
    """Even the coarsest grid of stakes is too fine for the memory budget."""

    def __init__(self, states: int, budget_states: int, step_cents: int, currency: str):
        super().__init__(
            f"the best policy needs {states:,} balance states even on the grid of {fmt(step_cents)} {currency}, "
            f"the coarsest the table and the loss limit allow; the memory budget holds {budget_states:,}"
        )
        self.states = states


class OverTimeLimit(Unavailable):
    """Even the coarsest grid of stakes is predicted to take longer than the time that remains."""


class _RanPast(Exception):
    """The solve ran past its share of the time, or would have: `slowness`
    is how much longer it took, or would take, than predicted."""

    def __init__(self, slowness: float):
        super().__init__(slowness)
        self.slowness = slowness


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
    fine_step_cents: int = 0  # the chips' common step; step_cents is larger on a coarser grid
    coarser: str = ""  # why the policy was solved on a coarser grid than the chips' own, or ''

    @property
    def on_coarser_grid(self) -> bool:
        return bool(self.coarser)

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
    return policy_grid.fine_step(currency)


def states_needed(case: Settings) -> int:
    """Balances on the chips' own grid."""
    return policy_grid.cells(case, grid_step(case.currency))


def budget_states() -> int:
    return MEMORY_BUDGET // (native().best_policy_bytes_per_state() + PYTHON_BYTES_PER_STATE)


def check_budget(case: Settings, most_regions: tuple = MOST_REGIONS) -> None:
    """Refuses settings that even the coarsest grid cannot answer within the memory."""
    if trivial_reason(case):
        return
    coarsest = policy_grid.coarser_steps(case, most_regions)[-1]
    states, most = policy_grid.cells(case, coarsest), budget_states()
    if states > most:
        raise TooManyStates(states, most, coarsest, case.currency)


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


def solve(
    case: Settings,
    most_regions: tuple = MOST_REGIONS,
    *,
    budget: Budget | None = None,
    progress: Callable[[float], object] | None = None,
    most_iterations: int = -1,
    jobs: int | None = None,
) -> BestPolicy:
    """The best policy of the class (or of a smaller one: `most_regions` per
    table-limit kind, 0 leaving a kind out), exact on the chips' grid when
    that fits the memory and `budget` (none: it waits), else exact on the
    finest coarser grid that fits. `progress(fraction)` is called now and
    then. `most_iterations` stops policy iteration early (a policy short of
    the optimum). The sweeps over the layouts run on `jobs` cores (None: all
    of them); the policy is the same on any number. Raises TooManyStates or
    OverTimeLimit."""
    started = time.perf_counter()
    reason = trivial_reason(case)
    if reason:
        return _trivial(case, reason, most_regions)
    check_budget(case, most_regions)
    jobs = cores() if jobs is None else jobs
    budget = Budget(math.inf) if budget is None else budget
    steps, why = _steps_in_memory(case, most_regions)
    slowness = 1.0
    while True:
        attempt = budget.part(ATTEMPT_SHARE)
        step = _finest_in_time(case, most_regions, steps, attempt.limit / slowness, jobs)
        if step is None and not steps:  # the coarsest ran past too
            raise OverTimeLimit(f"the best policy: {why}")
        if step is None:
            predicted = policy_grid.predicted_seconds(case, steps[-1], most_regions, jobs) * slowness
            raise OverTimeLimit(over_limit("the best policy, even on the coarsest grid", predicted, budget.limit, jobs))
        predicted = policy_grid.predicted_seconds(case, step, most_regions, jobs) * slowness
        if step != steps[0] and not why:
            fine = f"{fmt(steps[0])} {case.currency}"
            finest = policy_grid.predicted_seconds(case, steps[0], most_regions, jobs)
            why = over_limit(f"the optimum on the grid of {fine}", finest, budget.limit, jobs)
        amounts = policy_grid.native_amounts(case, step, most_regions)
        improvements = policy_grid.expected_improvements(
            policy_grid.cells(case, step), policy_grid.spread(case, step, most_regions)
        )
        try:
            solved = native().best_policy(
                *amounts,
                poll=_Pace(attempt, predicted, improvements, progress),
                most_iterations=most_iterations,
                jobs=jobs,
            )
        except _RanPast as ran_past:
            slowness *= ran_past.slowness
            steps = [s for s in steps if s > step]
            late = f"the solve on the grid of {fmt(step)} {case.currency} ran past {limit_text(budget.limit)} limit"
            why = f"{why}, and {late}" if why else late
            continue
        return _policy(case, solved, most_regions, why if step != grid_step(case.currency) else "", started)


def _steps_in_memory(case: Settings, most_regions: tuple) -> tuple[list[int], str]:
    """The steps whose grid the memory holds, finest first, and why the
    chips' own grid is not among them ('' when it is)."""
    steps, most = policy_grid.coarser_steps(case, most_regions), budget_states()
    first = policy_grid.finest_fitting(steps, lambda step: policy_grid.cells(case, step) <= most)
    fitting = steps[steps.index(first) :]
    if first == steps[0]:
        return fitting, ""
    fine = fmt(steps[0])
    return fitting, (
        f"the grid of {fine} {case.currency} needs {states_needed(case):,} balances, "
        f"more than the memory budget holds ({most:,})"
    )


def _finest_in_time(case: Settings, most_regions: tuple, steps: list[int], seconds: float, jobs: int) -> int | None:
    """The finest step predicted to take at most `seconds` on `jobs` cores (None: none is)."""
    if not steps or math.isinf(seconds):
        return steps[0] if steps else None
    return policy_grid.finest_fitting(
        steps, lambda step: policy_grid.predicted_seconds(case, step, most_regions, jobs) <= seconds
    )


class _Pace:
    """Watches a solve through its polls: shows its progress, and stops it
    once it runs past its share of the time, or once the pace of its policy
    improvements shows that it would."""

    def __init__(self, attempt: Budget, predicted: float, improvements: float, progress):
        self.attempt, self.predicted, self.improvements, self.progress = attempt, predicted, improvements, progress
        self.expected = predicted
        self.first: tuple[int, float] | None = None  # (improvements, seconds) at the first poll after one

    def __call__(self, improvements: int) -> None:
        elapsed = self.attempt.elapsed()
        if improvements >= 1 and self.first is None:
            self.first = (improvements, elapsed)
        elif self.first is not None and improvements >= self.first[0] + PACE_AFTER:
            # the first improvement is cheap (the values are mostly 0), the next few dearer
            # than the rest: the pace is the mean over those after the first
            done, at = self.first
            each = (elapsed - at) / (improvements - done)
            self.expected = at + each * (max(self.improvements, improvements) + 1 - done)  # + 1: the certificate
        if self.progress is not None:
            self.progress(min(0.99, elapsed / self.expected) if self.expected > 0 else 0.0)
        if self.attempt.expired() or self.expected > self.attempt.limit:
            raise _RanPast(max(SLOWER, self.expected / self.predicted) if self.predicted > 0 else SLOWER)


def _policy(case: Settings, solved: dict, most_regions: tuple, coarser: str, started: float) -> BestPolicy:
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
        fine_step_cents=grid_step(case.currency),
        coarser=coarser,
    )


_EXACT: dict[tuple, BestPolicy] = {}  # exact answers depend on the amounts and the table only


def for_case(
    case: Settings,
    budget: Budget | None = None,
    progress: Callable[[float], object] | None = None,
    jobs: int | None = None,
) -> BestPolicy:
    """The best policy of a setting of the scheme, within `budget` (default:
    the default time limit from now), on `jobs` cores (None: all). Settings
    that differ in the scheme's own options (base unit, ladder step, wait)
    share it. Raises Unavailable."""
    key = (case.balance, case.goal, case.loss_limit, case.currency)
    if key in _EXACT:
        return _EXACT[key]
    plain = Settings(balance=case.balance, goal=case.goal, loss_limit=case.loss_limit, currency=case.currency)
    policy = solve(plain, budget=Budget(DEFAULT_TIME_LIMIT) if budget is None else budget, progress=progress, jobs=jobs)
    if not policy.on_coarser_grid:
        _EXACT[key] = policy
    return policy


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
        fine_step_cents=grid_step(case.currency),
    )
