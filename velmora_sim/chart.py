"""Balance charts drawn with matplotlib (an optional extra: `pip install .[play]`).

Charts are drawn on a bare Agg canvas, never through pyplot, so drawing one
opens no window and touches no global backend. `show_window` is the only
place that opens a real window, and only when a display exists.
"""

from __future__ import annotations

import os
from pathlib import Path


def available() -> bool:
    try:
        import matplotlib  # noqa: F401
    except ImportError:
        return False
    return True


def _figure(width=10, height=5.5):
    from matplotlib.backends.backend_agg import FigureCanvasAgg
    from matplotlib.figure import Figure

    figure = Figure(figsize=(width, height), dpi=110, layout="constrained")
    FigureCanvasAgg(figure)
    return figure


def balance_figure(spins, balances, *, initial, goal=None, max_loss=None, stakes=None, title="Balance", currency=""):
    figure = _figure()
    axes = figure.add_subplot()
    unit = f" ({currency})" if currency else ""
    bars = None
    if stakes:
        bars = axes.twinx()
        xs, heights = zip(*stakes)
        bars.bar(xs, heights, width=0.8, color="#c9d6e8", label="stake placed")
        bars.set_ylabel(f"stake per spin{unit}", color="#5a6f8f")
        bars.set_ylim(0, max(max(heights), 1) * 3)
        axes.set_zorder(bars.get_zorder() + 1)
        axes.patch.set_visible(False)
    axes.plot(spins, balances, color="#1f4e9c", linewidth=1.8, marker="o" if len(spins) <= 60 else None, markersize=3, label="balance")
    axes.axhline(initial, color="#777777", linestyle="--", linewidth=1, label=f"start {initial:.2f}")
    if goal is not None:
        axes.axhline(initial + goal, color="#2e8b57", linestyle=":", linewidth=1.5, label=f"goal {initial + goal:.2f}")
    if max_loss is not None:
        axes.axhline(initial - max_loss, color="#c0392b", linestyle=":", linewidth=1.5, label=f"loss limit {initial - max_loss:.2f}")
    axes.set_xlabel("spins played (results read)")
    axes.set_ylabel(f"balance{unit}")
    axes.set_title(title)
    axes.grid(True, alpha=0.3)
    handles, labels = axes.get_legend_handles_labels()
    if bars is not None:
        extra_handles, extra_labels = bars.get_legend_handles_labels()
        handles, labels = handles + extra_handles, labels + extra_labels
    axes.legend(handles, labels, loc="best", fontsize=9)
    return figure


def save_balance_chart(path: Path, spins, balances, **options) -> Path:
    path = Path(path)
    path.parent.mkdir(parents=True, exist_ok=True)
    balance_figure(spins, balances, **options).savefig(path)
    return path


def save_histograms(path: Path, finals, spins, *, initial, goal, max_loss, currency, sessions) -> Path:
    from matplotlib.ticker import MaxNLocator

    figure = _figure(11, 4.8)
    left, right = figure.subplots(1, 2)
    left.hist(finals, bins=min(40, max(5, len(set(finals)))), color="#1f4e9c", alpha=0.85)
    left.axvline(initial, color="#777777", linestyle="--", label=f"start {initial:.2f}")
    left.axvline(initial + goal, color="#2e8b57", linestyle=":", linewidth=1.5, label=f"goal {initial + goal:.2f}")
    left.axvline(initial - max_loss, color="#c0392b", linestyle=":", linewidth=1.5, label=f"loss limit {initial - max_loss:.2f}")
    left.set_xlabel(f"final balance reported by the strategy ({currency})")
    left.set_ylabel("sessions")
    left.set_title("Final balance")
    left.legend(fontsize=8)
    low, high = min(spins), max(spins)
    if high - low <= 60:  # one bar per spin count
        bins = [value - 0.5 for value in range(low, high + 2)]
    else:
        bins = 40
    right.hist(spins, bins=bins, color="#8e44ad", alpha=0.85, rwidth=0.9)
    for axes in (left, right):
        axes.yaxis.set_major_locator(MaxNLocator(integer=True))
        axes.grid(True, axis="y", alpha=0.3)
    right.set_xlabel("spins per session")
    right.set_ylabel("sessions")
    right.set_title("Session length")
    figure.suptitle(f"Velmora on the simulated table: {sessions} sessions")
    path = Path(path)
    path.parent.mkdir(parents=True, exist_ok=True)
    figure.savefig(path)
    return path


def display_available() -> bool:
    return bool(os.environ.get("DISPLAY") or os.environ.get("WAYLAND_DISPLAY"))


def show_window(png: Path, title: str) -> bool:
    """Shows a saved chart in a window until the player closes it."""
    if not display_available():
        return False
    import matplotlib.image as image
    import matplotlib.pyplot as pyplot

    figure = pyplot.figure(title, figsize=(10, 5.5))
    axes = figure.add_axes((0, 0, 1, 1))
    axes.imshow(image.imread(png))
    axes.axis("off")
    pyplot.show()
    return True
