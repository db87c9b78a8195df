"""The best policy's files: `optimal_policy.csv` and its chart.

The CSV has one row per balance from the loss limit to the goal: what the
policy places there and its chance of reaching the goal from there. The
chart draws the whole stake and the kind of bet against the balance, over
the chance of reaching the goal.
"""

from __future__ import annotations

import csv
from pathlib import Path

from ..chips import LIMIT_KINDS, fmt
from ..files import write_atomically
from .best_policy import REGION_NAMES, BestPolicy

CSV_NAME = "optimal_policy.csv"
CHART_NAME = "optimal_policy.png"
CSV_COLUMNS = ("balance", "layout", "kind", "regions", "stake_per_region", "total_stake", "p_goal")

KIND_COLOURS = dict(
    zip(LIMIT_KINDS, ("#b8383b", "#d08c2a", "#c9b43a", "#3a8d3a", "#2a9d9d", "#3a62b8", "#7a3ab8"), strict=True)
)


def write_csv(path: Path, policy: BestPolicy) -> Path:
    def write(handle) -> None:
        writer = csv.writer(handle)
        writer.writerow(CSV_COLUMNS)
        for cell, (balance, layout, value) in enumerate(policy.rows()):
            writer.writerow(
                (
                    fmt(balance),
                    "goal reached" if cell == policy.top else layout.describe(),
                    layout.kind or "",
                    layout.regions,
                    fmt(layout.stake_cents),
                    fmt(layout.total_cents),
                    repr(value),
                )
            )

    return write_atomically(path, write)


def write_chart(path: Path, policy: BestPolicy) -> Path:
    """Whole stake per balance, coloured by kind, above P(goal) per balance."""
    from matplotlib.backends.backend_agg import FigureCanvasAgg
    from matplotlib.figure import Figure

    figure = Figure(figsize=(10, 6.5), dpi=110, layout="constrained")
    FigureCanvasAgg(figure)
    stakes, chances = figure.subplots(2, 1, sharex=True, height_ratios=(3, 2))
    rows = list(policy.rows())
    c = policy.case.currency
    for kind in LIMIT_KINDS:
        points = [(balance / 100, layout.total_cents / 100) for balance, layout, _ in rows if layout.kind == kind]
        if points:
            xs, ys = zip(*points, strict=True)
            stakes.vlines(xs, 0, ys, colors=KIND_COLOURS[kind], linewidth=1.0, label=REGION_NAMES[kind][1])
    initial = policy.initial_cents / 100
    for axes in (stakes, chances):
        axes.axvline(initial, color="black", linewidth=0.8, linestyle=":")
    stakes.set_ylabel(f"whole stake ({c})")
    stakes.legend(loc="upper left", fontsize=8, title="kind of bet")
    stakes.set_title(
        f"The best policy: {100 * policy.won:.4f}% of reaching the goal\n"
        f"balance {policy.case.balance}, goal +{policy.case.goal}, loss limit -{policy.case.loss_limit} {c}"
    )
    chances.plot(
        [b / 100 for b, _, _ in rows], [v for _, _, v in rows], color="#333333", linewidth=1.0, label="best policy"
    )
    floor, goal = rows[0][0] / 100, rows[-1][0] / 100
    chances.plot([floor, goal], [0, 1], color="#999999", linewidth=0.8, linestyle="--", label="fair-game ceiling")
    chances.legend(loc="upper left", fontsize=8)
    chances.set_ylabel("P(goal) from there")
    chances.set_xlabel(f"balance ({c})")
    return write_atomically(path, lambda handle: figure.savefig(handle, format="png"), binary=True)


def write_all(folder: Path, policy: BestPolicy, draw: bool) -> list[Path]:
    """The CSV, and the chart when `draw` (matplotlib is there) and there is
    a policy to draw (some bet is allowed)."""
    written = [write_csv(folder / CSV_NAME, policy)]
    if draw and not policy.reason:
        written.append(write_chart(folder / CHART_NAME, policy))
    return written
