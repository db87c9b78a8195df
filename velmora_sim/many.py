"""Many independent sessions of the real scheme, and what they add up to."""

from __future__ import annotations

import contextlib
import csv
import io
import math
import random
import statistics
from dataclasses import dataclass, replace
from pathlib import Path

from . import chart
from .chips import fmt
from .session import SessionSettings, load_velmora, play

OUTCOMES = ("Won", "Lost", "Tied", "Table Limit")
_Z95 = 1.959963984540054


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
    error: str = ""

    @property
    def table_account(self) -> float:
        return self.final_table / 100


def wilson_interval(successes: int, trials: int) -> tuple[float, float]:
    """95% confidence interval of a proportion (Wilson score)."""
    if trials == 0:
        return 0.0, 1.0
    p = successes / trials
    z2 = _Z95 * _Z95
    centre = (p + z2 / (2 * trials)) / (1 + z2 / trials)
    half = _Z95 * math.sqrt(p * (1 - p) / trials + z2 / (4 * trials * trials)) / (1 + z2 / trials)
    return max(0.0, centre - half), min(1.0, centre + half)


def _progress(iterable, total):
    try:
        from tqdm import tqdm
    except ImportError:
        return iterable
    return tqdm(iterable, total=total, desc="sessions", unit="session")


def play_many(settings: SessionSettings, count: int, *, progress: bool = True) -> list[SessionSummary]:
    base_seed = settings.seed if settings.seed is not None else random.randrange(2**32)
    seeds = range(base_seed, base_seed + count)
    summaries = []
    for seed in _progress(seeds, count) if progress else seeds:
        one = replace(settings, seed=seed, live_stats=False, show_chart=False, test_mode=False, real_time=False)
        with contextlib.redirect_stdout(io.StringIO()):  # the strategy's own lines
            run = play(one, None, echo=None)
        summaries.append(
            SessionSummary(
                seed=seed,
                outcome=run.outcome or "error",
                final_balance=run.final_balance if run.final_balance is not None else run.table.account / 100,
                spins=run.spins_read,
                wagered=run.table.staked_total,
                net=run.table.account - run.table.start_account,
                final_table=run.table.account,
                ledger_agrees=run.ledger.agrees,
                error="" if run.error is None else f"{type(run.error).__name__}: {run.error}",
            )
        )
    return summaries


def _quantile(sorted_values, q):
    if not sorted_values:
        return float("nan")
    position = q * (len(sorted_values) - 1)
    low = math.floor(position)
    high = min(low + 1, len(sorted_values) - 1)
    return sorted_values[low] + (sorted_values[high] - sorted_values[low]) * (position - low)


def report_lines(summaries: list[SessionSummary], settings: SessionSettings) -> list[str]:
    n = len(summaries)
    c = settings.currency
    lines = [f"{n} sessions of Velmora on the simulated table (seeds {summaries[0].seed} to {summaries[-1].seed})", "", "Outcome        sessions   share   95% confidence interval"]
    for label in OUTCOMES + (("error",) if any(s.outcome == "error" for s in summaries) else ()):
        k = sum(1 for s in summaries if s.outcome == label)
        low, high = wilson_interval(k, n)
        lines.append(f"  {label:<12} {k:>8}  {100 * k / n:5.1f}%   {100 * low:5.1f}% to {100 * high:5.1f}%")
    finals = sorted(s.final_balance for s in summaries)
    spins = sorted(s.spins for s in summaries)
    lines += [
        "",
        f"Final balance ({c}): mean {statistics.fmean(finals):.2f}, sd {statistics.pstdev(finals):.2f}, "
        f"min {finals[0]:.2f}, 5% {_quantile(finals, 0.05):.2f}, median {_quantile(finals, 0.5):.2f}, "
        f"95% {_quantile(finals, 0.95):.2f}, max {finals[-1]:.2f}",
        f"Spins per session: mean {statistics.fmean(spins):.1f}, median {_quantile(spins, 0.5):.0f}, "
        f"95% {_quantile(spins, 0.95):.0f}, max {spins[-1]}",
    ]
    accounts = sorted(s.table_account for s in summaries)
    if accounts != finals:
        lines.append(
            f"Final account at the table ({c}): mean {statistics.fmean(accounts):.2f}, min {accounts[0]:.2f}, "
            f"median {_quantile(accounts, 0.5):.2f}, max {accounts[-1]:.2f} (differs from the strategy's own balance: see the ledger line)"
        )
    wagered = sum(s.wagered for s in summaries)
    net = sum(s.net for s in summaries)
    lines.append(f"Money wagered: {fmt(wagered)} {c} in all, {fmt(wagered / n)} {c} per session; table's net to the player: {fmt(net)} {c}")
    if wagered:
        lines.append(f"Realised house edge: {-100 * net / wagered:.2f}% of the money wagered (single-zero roulette: {100 / 37:.2f}% in the long run)")
    disagreeing = [s.seed for s in summaries if not s.ledger_agrees and not s.error]
    errors = [s for s in summaries if s.error]
    if disagreeing:
        lines.append(f"Ledger check: {len(disagreeing)} sessions where the strategy's balance and the table's account differ without explanation (seeds {disagreeing[:10]})")
    else:
        lines.append("Ledger check: in every finished session the strategy's balance matches the table's account, or the difference is explained")
    if errors:
        lines.append(f"Sessions stopped by an error: {len(errors)} (first, seed {errors[0].seed}: {errors[0].error})")
    return lines


def estimate_lines(settings: SessionSettings, summaries: list[SessionSummary]) -> list[str]:
    velmora = load_velmora()
    random.seed(settings.seed)
    try:
        estimate = velmora.Velmora_Percentage(settings.base_unit, settings.balance, settings.goal, settings.loss_limit)
    except NotImplementedError as error:
        return [f"Built-in estimate (Velmora_Percentage): not available in this build ({error})"]
    n = len(summaries)
    won = sum(1 for s in summaries if s.outcome == "Won")
    low, high = wilson_interval(won, n)
    return [
        "",
        "Chance of reaching the goal",
        f"  simulated table, the real Velmora scheme:  {100 * won / n:5.1f}%  (95% CI {100 * low:.1f}% to {100 * high:.1f}%, {n} sessions)",
        f"  built-in estimate (Velmora_Percentage):    {estimate:5.1f}%",
        "  The built-in estimate models a different, simpler betting pattern: one Fibonacci-sized stake on each of the",
        "  numbers 1 to 13, not the Velmora splits, straight-ups and corners with their ladder, so the two figures differ.",
    ]


def write_csv(path: Path, summaries: list[SessionSummary]) -> Path:
    path.parent.mkdir(parents=True, exist_ok=True)
    with open(path, "w", newline="", encoding="utf-8") as handle:
        writer = csv.writer(handle)
        writer.writerow(("seed", "outcome", "final_balance", "spins", "wagered", "table_net", "ledger_agrees", "error"))
        for s in summaries:
            writer.writerow((s.seed, s.outcome, f"{s.final_balance:.2f}", s.spins, fmt(s.wagered), fmt(s.net), s.ledger_agrees, s.error))
    return path


def write_histogram(path: Path, summaries: list[SessionSummary], settings: SessionSettings) -> Path | None:
    if not chart.available():
        return None
    return chart.save_histograms(
        path,
        [s.final_balance for s in summaries],
        [s.spins for s in summaries],
        initial=round(settings.balance, 2),
        goal=round(settings.goal, 2),
        max_loss=round(settings.loss_limit, 2),
        currency=settings.currency,
        sessions=len(summaries),
    )
