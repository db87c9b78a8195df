"""PNGs of the odds: the final balance distribution and the sweep heatmap.

Drawn on a bare Agg canvas (no window). matplotlib is optional (the `play`
extra); the callers check `chart.available()` first.
"""

from __future__ import annotations

import math
from dataclasses import dataclass
from pathlib import Path

from ..files import write_atomically
from .report import LABELS
from .solve import Odds

# Won green, Table Limit amber, Lost red, Tied grey: in the order of the labels
COLOURS = dict(zip(LABELS, ("#3a8d3a", "#d08c2a", "#b8383b", "#777777"), strict=True))


def _figure(width=10, height=5.5):
    from matplotlib.backends.backend_agg import FigureCanvasAgg
    from matplotlib.figure import Figure

    figure = Figure(figsize=(width, height), dpi=110, layout="constrained")
    FigureCanvasAgg(figure)
    return figure


def final_balance_png(path: Path, odds: Odds, outcome_of) -> Path:
    """Probability of each final balance, coloured by the session's outcome."""
    figure = _figure()
    axes = figure.add_subplot()
    c = odds.case.currency
    # a log scale shows the rare balances too; the lines rise from below the smallest
    bottom = min((p for _, p in odds.final_balances if p > 0), default=1.0) / 3
    for label in LABELS:
        points = [(balance, p) for balance, p in odds.final_balances if outcome_of(balance) == label and p > 0]
        if points:
            xs, ys = zip(*points, strict=True)
            share = f"{label} ({100 * odds.outcomes[label]:.2f}%)"
            axes.vlines(xs, bottom, ys, colors=COLOURS[label], linewidth=1.5, label=share)
    initial = round(odds.case.balance, 2)
    axes.axvline(initial, color="black", linewidth=0.8, linestyle=":")
    axes.set_yscale("log")
    axes.set_ylim(bottom=bottom)
    axes.set_xlabel(f"final balance ({c})")
    axes.set_ylabel("probability (log scale)")
    axes.set_title(f"Velmora, exact distribution of the final balance\n{odds.case.describe()}")
    axes.legend(loc="upper left")
    return write_atomically(path, lambda handle: figure.savefig(handle, format="png"), binary=True)


def sampled_final_balance_png(path: Path, odds: Odds, finals: list[float], outcome_of) -> Path:
    """The final balances of sampled sessions, as a histogram coloured by outcome."""
    figure = _figure()
    axes = figure.add_subplot()
    c = odds.case.currency
    by_outcome = {label: [b for b in finals if outcome_of(b) == label] for label in LABELS}
    shown = [label for label in LABELS if by_outcome[label]]
    axes.hist(
        [by_outcome[label] for label in shown],
        bins=60,
        stacked=True,
        color=[COLOURS[label] for label in shown],
        label=[f"{label} ({len(by_outcome[label]):,})" for label in shown],
    )
    axes.axvline(round(odds.case.balance, 2), color="black", linewidth=0.8, linestyle=":")
    axes.set_yscale("log")
    axes.set_xlabel(f"final balance ({c})")
    axes.set_ylabel("sessions (log scale)")
    axes.set_title(
        f"Velmora, ESTIMATE: final balance of {len(finals):,} of the {odds.sessions:,} sampled sessions\n"
        f"{odds.case.describe()}"
    )
    axes.legend(loc="upper left")
    return write_atomically(path, lambda handle: figure.savefig(handle, format="png"), binary=True)


# A heatmap's cells are sized to hold their text at a legible size; past the
# largest figure a sweep's cells get smaller, and then only what still fits is
# labelled: every n-th tick, and no cell text below CELL_FONT points.
CELL_INCHES = (0.8, 0.45)  # the width and height of a cell whose two lines of text fit
MARGIN_INCHES = (3.0, 2.4)  # the axis labels, the colour bar and the title around the cells
FIGURE_INCHES = ((6.0, 4.5), (20.0, 14.0))  # the smallest and the largest figure
CELL_FONT = 8
TICK_INCHES = (0.45, 0.25)  # the room one tick label takes along each axis


@dataclass(frozen=True)
class HeatmapLayout:
    size: tuple[float, float]  # the figure, in inches
    tick_steps: tuple[int, int]  # every how many columns and rows a tick is labelled
    cell_text: bool  # whether each cell shows its figures


def heatmap_layout(columns: int, rows: int) -> HeatmapLayout:
    """The figure and the labels of a heatmap of `columns` x `rows` cells."""
    (low_w, low_h), (high_w, high_h) = FIGURE_INCHES
    width = min(max(MARGIN_INCHES[0] + columns * CELL_INCHES[0], low_w), high_w)
    height = min(max(MARGIN_INCHES[1] + rows * CELL_INCHES[1], low_h), high_h)
    cell = ((width - MARGIN_INCHES[0]) / columns, (height - MARGIN_INCHES[1]) / rows)
    steps = tuple(max(1, math.ceil(room / size)) for room, size in zip(TICK_INCHES, cell, strict=True))
    fits = all(size >= need for size, need in zip(cell, CELL_INCHES, strict=True))
    return HeatmapLayout((width, height), steps, fits)


def heatmap_figure(results: list[Odds], rows: str, columns: str | None):
    """P(goal) over two varied settings (the best over any others), as a figure."""
    xs = sorted({getattr(odds.case, rows) for odds in results})
    ys = sorted({getattr(odds.case, columns) for odds in results}) if columns else [None]
    grid = [[float("nan")] * len(xs) for _ in ys]
    best = [[None] * len(xs) for _ in ys]  # the best policy's P(goal) at the same amounts
    for odds in results:
        i = ys.index(getattr(odds.case, columns)) if columns else 0
        j = xs.index(getattr(odds.case, rows))
        if not grid[i][j] >= odds.won:
            grid[i][j] = odds.won
            best[i][j] = None if odds.best is None else odds.best.won
    layout = heatmap_layout(len(xs), len(ys))
    figure = _figure(*layout.size)
    axes = figure.add_subplot()
    image = axes.imshow([[100 * v for v in row] for row in grid], origin="lower", cmap="viridis", aspect="auto")
    currency = results[0].case.currency
    step_x, step_y = layout.tick_steps
    axes.set_xticks(range(0, len(xs), step_x), [str(x) for x in xs[::step_x]])
    axes.set_xlabel(_axis_label(rows, currency))
    if columns:
        axes.set_yticks(range(0, len(ys), step_y), [str(y) for y in ys[::step_y]])
        axes.set_ylabel(_axis_label(columns, currency))
    else:
        axes.set_yticks([])
    estimated = any(odds.method != "exact" for odds in results)
    mark = "~" if estimated else ""
    for i, row in enumerate(grid if layout.cell_text else []):
        for j, value in enumerate(row):
            # dark text on the light end of the colour map, light text on the dark end
            colour = "black" if image.norm(100 * value) > 0.6 else "white"
            text = f"{mark}{100 * value:.1f}%" + ("" if best[i][j] is None else f"\nbest {100 * best[i][j]:.1f}%")
            axes.text(j, i, text, ha="center", va="center", color=colour, fontsize=CELL_FONT)
    figure.colorbar(image, ax=axes, label="P(goal) %")
    best_of = " (best over the other varied settings)" if len(results) > len(xs) * len(ys) else ""
    estimate = "\n~ ESTIMATE from seeded sessions for some cells" if estimated else ""
    beside = "\n(below: the best policy at the same table)" if any(v is not None for row in best for v in row) else ""
    unlabelled = "" if layout.cell_text else "\n(too many cells to print their figures: see the report)"
    title = f"Velmora: chance of reaching the goal{best_of}\n{_fixed_settings(results)}{estimate}"
    axes.set_title(title + (beside if layout.cell_text else "") + unlabelled)
    return figure


def heatmap_png(path: Path, results: list[Odds], rows: str, columns: str | None) -> Path:
    """The heatmap of heatmap_figure, written to `path`."""
    figure = heatmap_figure(results, rows, columns)
    return write_atomically(path, lambda handle: figure.savefig(handle, format="png"), binary=True)


_UNITS = {"base_unit": "{c}", "balance": "{c}", "goal": "{c}", "loss_limit": "{c}", "ladder_step": "x base unit"}


def _axis_label(name: str, currency: str) -> str:
    return f"{name.replace('_', ' ')} ({_UNITS[name].format(c=currency)})"


def _fixed_settings(results: list[Odds]) -> str:
    """The settings that every result shares, as the title names them."""
    first = results[0].case
    fixed = [
        f"{name.replace('_', ' ')} {getattr(first, name)}"
        for name in _UNITS
        if all(getattr(odds.case, name) == getattr(first, name) for odds in results)
    ]
    wait = f", wait {first.wait}" if first.wait else ""
    return ", ".join(fixed) + f" ({first.currency}){wait}"
