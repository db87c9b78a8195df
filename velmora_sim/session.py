"""Plays one `Velmora_Strategy` session on a simulated table.

The strategy module imports the host modules `Kestrova` and `Vistrel` when it
is loaded. A process that has no host registers empty placeholder modules
under those names first (never replacing a real host's), then binds the
simulated table, chart and clock on the loaded module for the length of one
session: the strategy looks every host operation up at the moment of use.
"""

from __future__ import annotations

import sys
import traceback
import types
from contextlib import contextmanager
from dataclasses import dataclass, field
from pathlib import Path

from . import __version__, chart
from .chips import CURRENCIES, cents, fmt
from .clock import RealClock, VirtualClock
from .kestrova import SimKestrova, describe_chips_on_table
from .ledger import LedgerCheck, check
from .records import Records
from .table import Table
from .vistrel import SimVistrel
from .wheel import Wheel


@dataclass
class SessionSettings:
    base_unit: float = 1
    balance: float = 500
    goal: float = 50
    loss_limit: float = 200
    wait: int = 0
    ladder_step: float = 1.0
    casino: str = "Simulated Casino"
    table: str = "Roulette 1"
    currency: str = "EUR"
    seed: int | None = 3
    to_addr: str = "player@example.com"
    live_stats: bool = False
    show_chart: bool = False
    test_mode: bool = False
    real_time: bool = False
    betting_seconds: float = 15.0
    spin_seconds: float = 10.0
    light_seconds: float = 0.0


@dataclass
class SessionRun:
    settings: SessionSettings
    table: Table
    records: Records
    vistrel: SimVistrel
    clock: object
    error: BaseException | None = None
    error_trace: str = ""
    ledger: LedgerCheck | None = None
    chart_png: Path | None = None
    files: list = field(default_factory=list)

    @property
    def record(self) -> list | None:
        return self.records.rows[-1] if self.records.rows else None

    @property
    def outcome(self) -> str | None:
        return self.record[7] if self.record else None

    @property
    def final_balance(self):
        return self.record[6] if self.record else None

    @property
    def spins_and_balances(self) -> tuple[list, list]:
        lists = self.records.balance_lists
        if len(lists) >= 2:
            return lists[-2], lists[-1]
        return [], []

    @property
    def spins_read(self) -> int:
        spins, _ = self.spins_and_balances
        return int(spins[-1]) if spins else 0


_PLACEHOLDER_DOC = "Placeholder host module: velmora_sim binds its simulated {} on Velmora for each session."


def load_velmora():
    """Imports the Velmora strategy module, registering host placeholders if no host has."""
    for name in ("Kestrova", "Vistrel"):
        if name not in sys.modules:
            sys.modules[name] = types.ModuleType(name, _PLACEHOLDER_DOC.format(name))
    import Velmora

    return Velmora


@contextmanager
def bound(module, **names):
    """Binds names on `module` for the block, restoring what was there after."""
    missing = object()
    saved = {name: getattr(module, name, missing) for name in names}
    try:
        for name, value in names.items():
            setattr(module, name, value)
        yield module
    finally:
        for name, value in saved.items():
            if value is missing:
                delattr(module, name)
            else:
                setattr(module, name, value)


class _HiddenRoot:
    """Stands in for the toolkit's root window that test mode creates and hides."""

    def withdraw(self):
        return None


class _TypedResults:
    """Test mode: the player types every result. The table's wheel shows what
    was typed, and the strategy's result dialog answers with that same entry."""

    def __init__(self, prompt=input, notes=print):
        self.prompt = prompt
        self.notes = notes
        self.latest: str | None = None

    def next_result(self) -> int:
        while True:
            try:
                text = self.prompt("Result of this spin (0-36): ")
            except EOFError:
                raise RuntimeError("test mode: no result was typed (input ended)") from None
            text = text.strip()
            if text.isdigit() and 0 <= int(text) <= 36:
                self.latest = text
                return int(text)
            self.notes(f"[table] {text!r} is not a number from 0 to 36; type it again")

    def askstring(self, title, prompt):
        return self.latest


def build(settings: SessionSettings, folder: Path | None, echo=print, typed=None) -> SessionRun:
    currency = CURRENCIES[settings.currency]
    clock = RealClock() if settings.real_time else VirtualClock()
    source = typed.next_result if typed is not None else None
    wheel = Wheel(settings.seed, source=source)
    table = Table(
        currency,
        clock,
        wheel,
        account=int(cents(settings.balance)),
        betting_seconds=settings.betting_seconds,
        spin_seconds=settings.spin_seconds,
        events=echo,
    )
    records = Records(folder, keep_mail_files=folder is not None)
    guides = {"goal": round(settings.goal, 2), "max_loss": round(settings.loss_limit, 2), "currency": settings.currency}
    vistrel = SimVistrel(folder, show=settings.show_chart, notes=echo or (lambda text: None), guides=guides)
    return SessionRun(settings, table, records, vistrel, clock)


def play(settings: SessionSettings, folder: Path | None, echo=print, typed_prompt=input) -> SessionRun:
    """Plays one session; never raises for an error of the strategy (see `run.error`)."""
    typed = _TypedResults(typed_prompt, echo or print) if settings.test_mode else None
    run = build(settings, folder, echo, typed)
    notes = echo or (lambda text: None)
    host = SimKestrova(
        run.table, run.records, casino=settings.casino, table_name=settings.table, light_seconds=settings.light_seconds, notes=notes
    )
    velmora = load_velmora()
    names = {"Kestrova": host, "Vistrel": run.vistrel, "time": run.clock, "test": 1 if settings.test_mode else 0}
    if typed is not None:
        names["tk"] = types.SimpleNamespace(Tk=_HiddenRoot)
        names["simpledialog"] = typed
    with bound(velmora, **names):
        try:
            velmora.Velmora_Strategy(
                settings.casino,
                settings.table,
                settings.currency,
                settings.base_unit,
                settings.balance,
                settings.goal,
                settings.loss_limit,
                [settings.wait, settings.ladder_step],
                settings.to_addr,
                f"velmora-sim {__version__}",
                settings.live_stats,
            )
        except (Exception, KeyboardInterrupt) as error:  # reported with the table's state by the caller
            run.error = error
            run.error_trace = traceback.format_exc()
    spins, balances = run.spins_and_balances
    run.ledger = check(run.table, run.final_balance, spins, balances)
    if run.ledger.strategy is not None and not run.ledger.agrees and _sub_cent_ladder(settings):
        example = settings.base_unit * (2.0 + settings.ladder_step)
        run.ledger.notes.append(
            f"note: base unit x ladder is not always whole cents (e.g. {example!r}); the strategy books such Step-3 stakes "
            f"unrounded while it places them rounded to cents ({round(example, 2)!r}), which accounts for some cents per spin"
        )
    if folder is not None:
        run.files = _write_chart(run, folder, notes)
    return run


def _sub_cent_ladder(settings: SessionSettings) -> bool:
    return cents(settings.base_unit) * cents(settings.ladder_step) % 100 != 0


def _write_chart(run: SessionRun, folder: Path, notes) -> list:
    files = [path for path in (folder / "sessions.csv", folder / "balance_lists.json") if path.exists()]
    files += run.records.mail_files
    spins, balances = run.spins_and_balances
    if not spins:
        return files
    if not chart.available():
        notes("[chart] matplotlib is not installed: no balance chart drawn (pip install '.[play]')")
        return files
    s = run.settings
    run.chart_png = chart.save_balance_chart(
        folder / "balance_chart.png",
        spins,
        balances,
        initial=round(s.balance, 2),
        goal=round(s.goal, 2),
        max_loss=round(s.loss_limit, 2),
        title=f"Velmora at {s.casino}, {s.table}: {run.outcome} (seed {s.seed})",
        currency=s.currency,
    )
    files.append(run.chart_png)
    files += [chart_.png for chart_ in run.vistrel.charts if chart_.png is not None]
    return files


def table_state(run: SessionRun) -> list[str]:
    """What the table looked like when the session stopped."""
    table = run.table
    phase = "betting open" if table.clock.time() < table.close_at else "betting closed"  # as it stopped: no round played on
    return [f"table round {table.round} ({phase}), account {fmt(table.account)} {table.currency.code}, {describe_chips_on_table(table)}"]
