"""PNGs of the odds: the final balance distribution and the sweep heatmap.

Drawn on a bare Agg canvas (no window). matplotlib is optional (the `play`
extra); the callers check `chart.available()` first.
"""

from __future__ import annotations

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


def heatmap_png(path: Path, results: list[Odds], rows: str, columns: str | None) -> Path:
    """P(goal) over two varied settings (the best over any others)."""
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
    figure = _figure(8, 6)
    axes = figure.add_subplot()
    image = axes.imshow([[100 * v for v in row] for row in grid], origin="lower", cmap="viridis", aspect="auto")
    currency = results[0].case.currency
    axes.set_xticks(range(len(xs)), [str(x) for x in xs])
    axes.set_xlabel(_axis_label(rows, currency))
    if columns:
        axes.set_yticks(range(len(ys)), [str(y) for y in ys])
        axes.set_ylabel(_axis_label(columns, currency))
    else:
        axes.set_yticks([])
    estimated = any(odds.method != "exact" for odds in results)
    mark = "~" if estimated else ""
    for i, row in enumerate(grid):
        for j, value in enumerate(row):
            # dark text on the light end of the colour map, light text on the dark end
            colour = "black" if image.norm(100 * value) > 0.6 else "white"
            text = f"{mark}{100 * value:.1f}%" + ("" if best[i][j] is None else f"\nbest {100 * best[i][j]:.1f}%")
            axes.text(j, i, text, ha="center", va="center", color=colour, fontsize=8)
    figure.colorbar(image, ax=axes, label="P(goal) %")
    best_of = " (best over the other varied settings)" if len(results) > len(xs) * len(ys) else ""
    estimate = "\n~ ESTIMATE from seeded sessions for some cells" if estimated else ""
    beside = "\n(below: the best policy at the same table)" if any(v is not None for row in best for v in row) else ""
    axes.set_title(f"Velmora: chance of reaching the goal{best_of}\n{_fixed_settings(results)}{estimate}{beside}")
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
