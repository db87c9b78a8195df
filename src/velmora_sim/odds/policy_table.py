"""The best policy played on the simulated table.

Each session sits at a table of its own (the table's chips, maximums and
account, a seeded wheel): before every spin the policy reads the balance
from the table's account, places its layout chip by chip, and the table
settles the round. The session ends when the account reaches the goal or the
policy places nothing. Whatever the table refuses is an error of the policy:
it only places what the chips form within the maximums and the loss limit.
"""

from __future__ import annotations

import contextlib
import functools
from collections.abc import Callable, Iterable
from dataclasses import dataclass, field

from .. import layout
from ..chips import CURRENCIES, breakdown
from ..clock import VirtualClock
from ..run_heading import NOTHING_PLAYED, run_head
from ..session_statistics import wilson_interval
from ..table import Table
from ..wheel import Wheel
from .best_policy import BestPolicy, Layout

# Disjoint regions of each table-limit kind, as many as the layout holds.
DISJOINT_REGIONS = {
    "straight_up": [layout.straight_up(n) for n in range(1, 37)],
    "split": [layout.split(n, n + 3) for first in (1, 2, 3) for n in range(first, 34, 6)],
    "street": [layout.street(first) for first in range(1, 35, 3)],
    "corner": [layout.corner(tl) for tl in range(1, 32, 6)],
    "double_street": [layout.double_street(first) for first in range(1, 32, 6)],
    "dozen_or_column": [layout.dozen(1), layout.dozen(2)],
    "even_chance": [layout.BLACK_REGION],
}

CONFIDENCE = 0.999


class PolicyRefused(Exception):
    """The table refused a chip of the policy's layout."""


@dataclass
class PolicySession:
    seed: int
    won: bool
    final_cents: int
    spins: int
    wagered_cents: int


@dataclass
class PolicySessions:
    policy: BestPolicy
    sessions: list[PolicySession] = field(default_factory=list)
    interrupted: bool = False

    @property
    def won(self) -> int:
        return sum(1 for session in self.sessions if session.won)

    @property
    def interval(self) -> tuple[float, float]:
        return wilson_interval(self.won, len(self.sessions), CONFIDENCE)


def report_lines(played: PolicySessions) -> list[str]:
    """The sessions' share of reaching the goal beside the exact figure."""
    n = len(played.sessions)
    policy = played.policy
    c = policy.case.currency
    if n == 0:
        return [NOTHING_PLAYED]
    first, last = played.sessions[0].seed, played.sessions[-1].seed
    head = run_head(f"{n:,}", "the best policy", first, last, played.interrupted)
    low, high = played.interval
    inside = "inside" if low - 1e-12 <= policy.won <= high + 1e-12 else "OUTSIDE"
    spins = sum(s.spins for s in played.sessions) / n
    final = sum(s.final_cents for s in played.sessions) / n / 100
    wagered = sum(s.wagered_cents for s in played.sessions) / n / 100
    return [
        head,
        f"  reached the goal: {played.won:,} ({100 * played.won / n:.3f}%), 99.9% interval "
        f"{100 * low:.3f}% to {100 * high:.3f}%; the exact figure {100 * policy.won:.4f}% is {inside} it",
        f"  spins per session {spins:.2f} (exact {policy.expected_spins:.2f}); final balance {final:.2f} {c} "
        f"(exact {policy.initial_cents / 100 - policy.expected_loss:.2f}); wagered {wagered:.2f} {c} "
        f"(exact {policy.expected_wagered:.2f})",
    ]


def as_json(played: PolicySessions) -> dict:
    """The sessions' figures beside the exact ones, every digit."""
    n = len(played.sessions)
    data = {"sessions": n, "interrupted": played.interrupted}
    if n:
        low, high = played.interval
        data.update(
            first_seed=played.sessions[0].seed,
            last_seed=played.sessions[-1].seed,
            won=played.won,
            won_interval_999=[low, high],
            mean_spins=sum(s.spins for s in played.sessions) / n,
            mean_final_balance=sum(s.final_cents for s in played.sessions) / n / 100,
            mean_wagered=sum(s.wagered_cents for s in played.sessions) / n / 100,
        )
    return data


def regions_of(bet: Layout) -> list[tuple]:
    return DISJOINT_REGIONS[bet.kind][: bet.regions]


@functools.lru_cache(maxsize=4096)
def _chips(chips: tuple[int, ...], stake_cents: int) -> tuple:
    return tuple(breakdown(chips, stake_cents).items())


def _place(table: Table, bet: Layout) -> None:
    regions = regions_of(bet)
    for chip, count in _chips(table.currency.chip_cents, bet.stake_cents):
        table.select_chip(chip)
        for region in regions:
            for _ in range(count):
                if not table.place(region):
                    raise PolicyRefused(f"the table refused {layout.describe(region)}: {table.refusals[-1].reason}")


def play_session(policy: BestPolicy, seed: int) -> PolicySession:
    case = policy.case
    start = case.cents(case.balance)
    target = start + case.cents(case.goal)
    table = Table(CURRENCIES[case.currency], VirtualClock(0.0), Wheel(seed), account=start)
    spins = 0
    table.wait_until_open()
    while table.account < target:
        bet = policy.layout_at(table.account)
        if bet.kind is None:
            break
        _place(table, bet)
        table.wait_until_closed()
        table.wait_until_open()  # the round is played out, paid into the account, and the next one opens
        spins += 1
    return PolicySession(seed, table.account >= target, table.account, spins, table.staked_total)


def play_sessions(
    policy: BestPolicy, first_seed: int, count: int, progress: Callable[[range], Iterable[int]] = iter
) -> PolicySessions:
    """Sessions with seeds first_seed, first_seed + 1, ...; Ctrl-C keeps those finished."""
    played = PolicySessions(policy)
    with contextlib.suppress(KeyboardInterrupt):
        for seed in progress(range(first_seed, first_seed + count)):
            played.sessions.append(play_session(policy, seed))
        return played
    played.interrupted = True
    return played
