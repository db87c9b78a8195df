"""The live chart window, as the strategy sees `Vistrel`.

`SimVistrel(folder, show).VistrelPlot(title, label, icon, initial_balance)`
makes a chart that records every update. `run()` (the hand-over at the end
of a session) draws it into `live_stats.png` and, when asked for and a
display exists, shows it in a window.
"""

from __future__ import annotations

from pathlib import Path

from . import chart, output
from .output import Sink


class LiveChart:
    def __init__(
        self, folder: Path | None, show: bool, title, label, icon, initial_balance, say: Sink, guides=None, subtitle=""
    ):
        self.folder = folder
        self.show = show
        self.title = title
        self.label = label
        self.icon = icon
        self.initial_balance = initial_balance
        self.say = say
        self.guides = guides or {}  # goal and loss limit lines, when the runner knows them
        self.subtitle = subtitle  # the seed and settings, when the runner knows them
        self.xs: list = []
        self.ys: list = []
        self.stakes: dict = {}
        self.ran = False
        self.png: Path | None = None

    def update_graph(self, label, xs, ys, stake) -> None:
        self.label = label
        self.xs, self.ys = list(xs), list(ys)
        if self.xs and stake:
            self.stakes[self.xs[-1]] = stake

    def keep_alive(self) -> None:
        """A window would handle its events here; the saved chart has none."""

    def run(self) -> None:
        self.ran = True
        if self.folder is None:
            return
        if not chart.available():
            self.say("[chart] matplotlib is not installed: no live chart drawn (pip install '.[play]')")
            return
        title = f"{self.title}: {self.label}" + (f"\n{self.subtitle}" if self.subtitle else "")
        self.png = chart.save_balance_chart(
            Path(self.folder) / "live_stats.png",
            self.xs,
            self.ys,
            initial=self.initial_balance,
            stakes=sorted(self.stakes.items()),
            title=title,
            **self.guides,
        )
        if self.show and not chart.show_window(self.png, str(self.title)):
            self.say("[chart] no display: the live chart is saved, not shown")


class SimVistrel:
    def __init__(
        self, folder: Path | None = None, show: bool = False, say: Sink = output.say, guides=None, subtitle=""
    ):
        self.folder = folder
        self.show = show
        self.say = say
        self.guides = guides
        self.subtitle = subtitle
        self.charts: list[LiveChart] = []

    def VistrelPlot(self, title, label, icon, initial_balance) -> LiveChart:  # noqa: N802 (the host's name)
        plot = LiveChart(
            self.folder, self.show, title, label, icon, initial_balance, self.say, self.guides, self.subtitle
        )
        self.charts.append(plot)
        return plot
