"""Many independent sessions of the real scheme, and what they add up to."""

from __future__ import annotations

import contextlib
import csv
import io
import random
import statistics
import textwrap
from collections.abc import Callable, Iterable
from dataclasses import dataclass, field, replace
from pathlib import Path

from . import chart
from ._odds import OUTCOMES, POCKETS  # the strategy's outcome labels; the wheel's pockets
from .account import account_end
from .chips import fmt
from .files import write_atomically
from .outcomes import OUTCOME_NOTE
from .output import silent
from .progress_bar import with_progress
from .run_heading import NOTHING_PLAYED, run_head
from .session import load_velmora, play
from .session_statistics import percentiles, wilson_interval
from .settings import Settings


@dataclass
class SessionSummary:
    seed: int
    outcome: str
    final_balance: float
    spins: int
    wagered: int  # cents, from the table
    net: int  # cents, the table's account change
    final_table: int  # cents, the table's account at the end
    ledger_agrees: bool
    stop_reason: str = ""
    error: str = ""
    below_limit: int = 0  # cents by which the table's account ended below the loss limit

    @property
    def table_account(self) -> float:
        return self.final_table / 100


@dataclass
class ManyRun:
    settings: Settings
    summaries: list[SessionSummary] = field(default_factory=list)
    interrupted: bool = False  # stopped by the player: the summaries are those finished before


def summarise(seed: int, run) -> SessionSummary:
    return SessionSummary(
        seed=seed,
        outcome=run.outcome or "error",
        final_balance=run.final_balance if run.final_balance is not None else run.table.account / 100,
        spins=run.spins_read,
        wagered=run.table.staked_total,
        net=run.table.account - run.table.start_account,
        final_table=run.table.account,
        ledger_agrees=run.ledger.agrees,
        stop_reason=run.stop_reason,
        error="" if run.error is None else f"{type(run.error).__name__}: {run.error}",
        below_limit=account_end(run.settings, run.table.account, run.final_balance).below_limit,
    )


class _Dropped(io.TextIOBase):
    """A stream that keeps nothing: a session with a long wait prints hundreds
    of megabytes of lines, which many sessions in a row do not show."""

    def writable(self) -> bool:
        return True

    def write(self, text: str) -> int:
        return len(text)


_DROPPED = _Dropped()


def play_many(settings: Settings, count: int, *, progress: Callable[[range], Iterable[int]] = with_progress) -> ManyRun:
    """Plays `count` sessions, seeds `settings.seed` on. An interrupt stops the
    run; the sessions finished before it are kept, the one it hit is not."""
    base_seed = settings.seed if settings.seed is not None else random.randrange(2**32)
    many = ManyRun(settings)
    try:
        for seed in progress(range(base_seed, base_seed + count)):
            one = replace(settings, seed=seed, live_stats=False, show_chart=False, test_mode=False, real_time=False)
            with contextlib.redirect_stdout(_DROPPED):  # the strategy's own lines
                run = play(one, None, say=silent)
            if run.interrupted:
                many.interrupted = True
                break
            many.summaries.append(summarise(seed, run))
    except KeyboardInterrupt:
        many.interrupted = True
    return many


def report_lines(many: ManyRun) -> list[str]:
    summaries, settings = many.summaries, many.settings
    n = len(summaries)
    c = settings.currency
    if n == 0:
        return [NOTHING_PLAYED]
    head = run_head(str(n), "Velmora", summaries[0].seed, summaries[-1].seed, many.interrupted)
    lines = [head, f"Settings: {settings.describe()}", "", "Outcome        sessions   share   95% confidence interval"]
    for label in OUTCOMES + (("error",) if any(s.outcome == "error" for s in summaries) else ()):
        k = sum(1 for s in summaries if s.outcome == label)
        low, high = wilson_interval(k, n)
        lines.append(f"  {label:<12} {k:>8}  {100 * k / n:5.1f}%   {100 * low:5.1f}% to {100 * high:5.1f}%")
    lines += [*_stop_lines(summaries), *textwrap.wrap(OUTCOME_NOTE, 110), "", *_figure_lines(summaries, c)]
    disagreeing = [s.seed for s in summaries if not s.ledger_agrees and not s.error]
    errors = [s for s in summaries if s.error]
    if disagreeing:
        lines.append(
            f"Ledger check: {len(disagreeing)} sessions where the strategy's balance and the table's account differ "
            f"without explanation "
            f"(seeds {disagreeing[:10]})"
        )
    else:
        lines.append(
            "Ledger check: in every finished session each cent between the strategy's balance and the table's account "
            "has a named cause"
        )
    if errors:
        lines.append(f"Sessions stopped by an error: {len(errors)} (first, seed {errors[0].seed}: {errors[0].error})")
    return lines


def _stop_lines(summaries: list[SessionSummary]) -> list[str]:
    kinds = [s.stop_reason.split(":")[0] for s in summaries if s.stop_reason]
    counted = ", ".join(f"{kind} {kinds.count(kind)}" for kind in dict.fromkeys(kinds))
    return [f"Why they stopped: {counted}"] if counted else []


def _figure_lines(summaries: list[SessionSummary], c: str) -> list[str]:
    n = len(summaries)
    finals = sorted(s.final_balance for s in summaries)
    spins = sorted(s.spins for s in summaries)
    final_q, spin_q = percentiles(finals), percentiles(spins)
    lines = [
        f"Final balance ({c}): mean {statistics.fmean(finals):.2f}, sd {statistics.pstdev(finals):.2f}, "
        f"min {finals[0]:.2f}, 5% {final_q[5]:.2f}, median {final_q[50]:.2f}, 95% {final_q[95]:.2f}, max "
        f"{finals[-1]:.2f}",
        f"Spins per session: mean {statistics.fmean(spins):.1f}, median {spin_q[50]:.0f}, 95% {spin_q[95]:.0f}, max "
        f"{spins[-1]}",
    ]
    accounts = sorted(s.table_account for s in summaries)
    differs = " (differs from the strategy's own balance: see the ledger line)" if accounts != finals else ""
    lines.append(
        f"Final account at the table ({c}): mean {statistics.fmean(accounts):.2f}, min {accounts[0]:.2f}, "
        f"median {statistics.median(accounts):.2f}, max {accounts[-1]:.2f}{differs}"
    )
    lines.append(_below_limit_line(summaries, c))
    wagered = sum(s.wagered for s in summaries)
    net = sum(s.net for s in summaries)
    lines.append(
        f"Money wagered: {fmt(wagered)} {c} in all, {fmt(wagered / n)} {c} per session; table's net to the player: "
        f"{fmt(net)} {c}"
    )
    if wagered:
        lines.append(
            f"Realised house edge: {-100 * net / wagered:.2f}% of the money wagered (single-zero roulette: "
            f"{100 / POCKETS:.2f}% in the long run)"  # every bet pays as if the zero were not there
        )
    return lines


def _below_limit_line(summaries: list[SessionSummary], c: str) -> str:
    below = [s for s in summaries if s.below_limit]
    if not below:
        return "Sessions whose table's account ended below the loss limit: none"
    worst = max(below, key=lambda s: s.below_limit)
    return (
        f"Sessions whose table's account ended below the loss limit: {len(below)} of {len(summaries)} "
        f"(the most, {fmt(worst.below_limit)} {c} below it, seed {worst.seed}; the strategy books its Step-3 stakes "
        f"unrounded)"
    )


def built_in_estimate(settings: Settings) -> float:
    """The strategy module's own estimate of reaching the goal (it prints its 'Please wait' line)."""
    velmora = load_velmora()
    random.seed(settings.seed)
    return velmora.Velmora_Percentage(settings.base_unit, settings.balance, settings.goal, settings.loss_limit)


def estimate_lines(estimate: float, summaries: list[SessionSummary]) -> list[str]:
    n = len(summaries)
    won = sum(1 for s in summaries if s.outcome == "Won")
    low, high = wilson_interval(won, n)
    return [
        "",
        "Chance of reaching the goal",
        f"  simulated table, the real Velmora scheme:  {100 * won / n:5.1f}%  (95% CI {100 * low:.1f}% to "
        f"{100 * high:.1f}%, {n} sessions)",
        f"  built-in estimate (Velmora_Percentage):    {estimate:5.1f}%",
        "  The built-in estimate models a different, simpler betting pattern: one Fibonacci-sized stake on each of the",
        "  numbers 1 to 13, not the Velmora splits, straight-ups and corners with their ladder, so the two figures "
        "differ.",
    ]


CSV_COLUMNS = (
    "seed",
    "outcome",
    "final_balance",
    "spins",
    "wagered",
    "table_net",
    "ledger_agrees",
    "stop_reason",
    "error",
    "currency",
    "base_unit",
    "balance",
    "goal",
    "loss_limit",
    "ladder_step",
    "wait",
)


def write_csv(path: Path, many: ManyRun) -> Path:
    s = many.settings
    settings_columns = (s.currency, s.base_unit, s.balance, s.goal, s.loss_limit, s.ladder_step, s.wait)

    def write(handle) -> None:
        writer = csv.writer(handle)
        writer.writerow(CSV_COLUMNS)
        for one in many.summaries:
            row = (
                one.seed,
                one.outcome,
                f"{one.final_balance:.2f}",
                one.spins,
                fmt(one.wagered),
                fmt(one.net),
                one.ledger_agrees,
                one.stop_reason,
                one.error,
            )
            writer.writerow(row + settings_columns)

    return write_atomically(path, write)


def write_histogram(path: Path, many: ManyRun) -> Path | None:
    if not chart.available() or not many.summaries:
        return None
    settings = many.settings
    return chart.save_histograms(
        path,
        [s.final_balance for s in many.summaries],
        [s.spins for s in many.summaries],
        initial=round(settings.balance, 2),
        goal=round(settings.goal, 2),
        loss_limit=round(settings.loss_limit, 2),
        currency=settings.currency,
        sessions=len(many.summaries),
        subtitle=(
            ("PARTIAL (interrupted): " if many.interrupted else "")
            + f"seeds {many.summaries[0].seed} to {many.summaries[-1].seed}: {settings.describe()}"
        ),
    )
