"""Balance charts drawn with matplotlib (an optional extra: `pip install .[play]`).

Charts are drawn on a bare Agg canvas, never through pyplot, so drawing one
opens no window and touches no global backend. `show_window` is the only
place that opens a real window, and only when a display exists.
"""

from __future__ import annotations

import io
from pathlib import Path

from .files import write_atomically
from .machine import has_display


def available() -> bool:
    try:
        import matplotlib  # noqa: F401
    except ImportError:
        return False
    return True


def _figure(width=10.0, height=5.5):
    from matplotlib.backends.backend_agg import FigureCanvasAgg
    from matplotlib.figure import Figure

    figure = Figure(figsize=(width, height), dpi=110, layout="constrained")
    FigureCanvasAgg(figure)
    return figure


def balance_figure(
    spins, balances, *, initial, goal=None, loss_limit=None, stakes=None, title="Balance", currency="", size=None
):
    """`size`: the figure's width and height in inches; the text keeps its
    size, so a narrower figure shows it larger against the curve."""
    from matplotlib.ticker import MaxNLocator

    figure = _figure(*(size or (10.0, 6.5 if stakes else 5.5)))
    unit = f" ({currency})" if currency else ""
    if stakes:  # the stakes get their own panel, so that no bar hides a line of the balance
        axes, bars = figure.subplots(2, 1, sharex=True, height_ratios=(3, 1))
        xs, heights = zip(*stakes, strict=True)
        bars.bar(xs, heights, width=0.8, color="#8da9cf", label="stake placed")
        bars.set_ylabel(f"stake{unit}")
        bars.set_xlabel("spins played (results read)")
        bars.grid(True, axis="y", alpha=0.3)
    else:
        axes = figure.add_subplot()
        axes.set_xlabel("spins played (results read)")
    axes.plot(
        spins,
        balances,
        color="#1f4e9c",
        linewidth=1.8,
        marker="o" if len(spins) <= 60 else None,
        markersize=3,
        label="balance",
    )
    axes.axhline(initial, color="#777777", linestyle="--", linewidth=1, label=f"start {initial:.2f}")
    shown = (min(balances, default=initial), max(balances, default=initial))
    if goal is not None:
        _guide(axes, initial + goal, "goal", "#2e8b57", shown, initial)
    if loss_limit is not None:
        _guide(axes, initial - loss_limit, "loss limit", "#c0392b", shown, initial)
    axes.set_ylabel(f"balance{unit}")
    axes.xaxis.set_major_locator(MaxNLocator(integer=True))
    axes.set_title(title)
    axes.grid(True, alpha=0.3)
    axes.legend(loc="best", fontsize=9)
    return figure


def _guide(axes, value, name, colour, shown, initial) -> None:
    """A horizontal guide line, or only its legend entry when drawing it would
    squash the balance curve into a flat line (a goal far out of reach)."""
    low, high = min(shown[0], initial), max(shown[1], initial)
    span = max(high - low, abs(initial) * 0.01, 1.0)
    style = {"color": colour, "linestyle": ":", "linewidth": 1.5}
    if low - 5 * span <= value <= high + 5 * span:  # the curve keeps at least a sixth of the height
        axes.axhline(value, label=f"{name} {value:.2f}", **style)
    else:
        where = "above" if value > high else "below"
        axes.plot([], [], label=f"{name} {value:.2f} (far {where} the chart, not drawn)", **style)


def save_balance_chart(path: Path, spins, balances, **options) -> Path:
    figure = balance_figure(spins, balances, **options)
    return write_atomically(Path(path), lambda handle: figure.savefig(handle, format="png"), binary=True)


def balance_png(spins, balances, **options) -> bytes:
    """The balance chart as PNG bytes, for a page that embeds it."""
    figure = balance_figure(spins, balances, **options)
    buffer = io.BytesIO()
    figure.savefig(buffer, format="png")
    return buffer.getvalue()


def save_histograms(path: Path, finals, spins, *, initial, goal, loss_limit, currency, sessions, subtitle="") -> Path:
    from matplotlib.ticker import MaxNLocator

    figure = _figure(11, 4.8)
    left, right = figure.subplots(1, 2)
    left.hist(finals, bins=min(40, max(5, len(set(finals)))), color="#1f4e9c", alpha=0.85)
    left.axvline(initial, color="#777777", linestyle="--", label=f"start {initial:.2f}")
    left.axvline(initial + goal, color="#2e8b57", linestyle=":", linewidth=1.5, label=f"goal {initial + goal:.2f}")
    floor = initial - loss_limit
    left.axvline(floor, color="#c0392b", linestyle=":", linewidth=1.5, label=f"loss limit {floor:.2f}")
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
    figure.suptitle(f"Velmora on the simulated table: {sessions} sessions" + (f"\n{subtitle}" if subtitle else ""))
    return write_atomically(Path(path), lambda handle: figure.savefig(handle, format="png"), binary=True)


def show_window(png: Path, title: str) -> bool:
    """Shows a saved chart in a window until the player closes it."""
    if not has_display():
        return False
    import matplotlib.image as image
    import matplotlib.pyplot as pyplot

    figure = pyplot.figure(title, figsize=(10, 5.5))
    axes = figure.add_axes((0, 0, 1, 1))
    axes.imshow(image.imread(png))
    axes.axis("off")
    pyplot.show()
    return True
