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

from . import __version__, chart, output
from .books import StrategyBooks
from .chips import CURRENCIES, cents, fmt
from .clock import Clock, RealClock, VirtualClock
from .kestrova import SimKestrova, describe_chips_on_table
from .ledger import LedgerCheck, check
from .output import Sink
from .records import Records, SessionRecord
from .settings import BadInput, Settings
from .stops import stop_reason
from .table import Table
from .vistrel import SimVistrel
from .wheel import Wheel


@dataclass
class SessionRun:
    settings: Settings
    table: Table
    records: Records
    vistrel: SimVistrel
    clock: Clock
    error: Exception | None = None
    error_trace: str = ""
    interrupted: str = ""  # why the player stopped the session early (Ctrl-C, q in test mode)
    ledger: LedgerCheck | None = None
    chart_png: Path | None = None
    files: list = field(default_factory=list)

    @property
    def record(self) -> SessionRecord | None:
        return self.records.records[-1] if self.records.records else None

    @property
    def outcome(self) -> str | None:
        return self.record.outcome if self.record else None

    @property
    def final_balance(self):
        return self.record.final_balance if self.record else None

    @property
    def stop_reason(self) -> str:
        if self.error is not None:
            return f"error: {type(self.error).__name__}: {self.error}"
        if self.interrupted:
            return f"stopped by the player ({self.interrupted})"
        fields = self.records.run_fields
        return fields[-1].get("stop_reason", "") if fields else ""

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


def require_strategy() -> None:
    """Loads the strategy module, or refuses the run with the reason."""
    try:
        load_velmora()
    except ImportError as problem:
        raise BadInput(
            f"the Velmora strategy module cannot be loaded ({problem}); install the project first: "
            f"pip install '.[play]'"
        ) from None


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


class PlayerQuit(KeyboardInterrupt):
    """The player ended a test-mode session. An interrupt, not an error: it
    passes every handler that swallows ordinary errors on its way out."""


class _HiddenRoot:
    """Stands in for the toolkit's root window that test mode creates and hides."""

    def withdraw(self):
        return None


class _TypedResults:
    """Test mode: the player types every result. The table's wheel shows what
    was typed, and the strategy's result dialog answers with that same entry."""

    QUIT = ("q", "quit")

    def __init__(self, prompt, say: Sink):
        self.prompt = prompt
        self.say = say
        self.show_table = lambda: None  # set once the table exists
        self.latest: str | None = None

    def next_result(self) -> int:
        self.show_table()
        while True:
            try:
                text = self.prompt("Result of this spin (0-36, q to quit): ")
            except EOFError:
                raise PlayerQuit("input ended") from None
            text = text.strip()
            if text.lower() in self.QUIT:
                raise PlayerQuit(f"typed {text!r}")
            if text.isascii() and text.isdigit() and 0 <= int(text) <= 36:  # not "٣", which int() reads as 3
                self.latest = text
                return int(text)
            self.say(f"[table] {text!r} is not a number from 0 to 36; type it again (q to quit)")

    def askstring(self, title, prompt):
        return self.latest


def build(settings: Settings, folder: Path | None, say: Sink, typed: _TypedResults | None = None) -> SessionRun:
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
        events=say,
    )
    if typed is not None:
        typed.show_table = lambda: say(f"[table] round {table.round}, no more bets: {describe_chips_on_table(table)}")
    records = Records(folder)
    guides = {
        "goal": round(settings.goal, 2),
        "loss_limit": round(settings.loss_limit, 2),
        "currency": settings.currency,
    }
    vistrel = SimVistrel(folder, show=settings.show_chart, say=say, guides=guides, subtitle=chart_subtitle(settings))
    run = SessionRun(settings, table, records, vistrel, clock)
    records.describe = lambda record: run_fields(run, record)
    return run


def chart_subtitle(settings: Settings) -> str:
    return f"seed {settings.seed}: {settings.describe()}"


def run_fields(run: SessionRun, record: SessionRecord) -> dict:
    """The run's own fields for a record the strategy saves (beside the host's)."""
    s = run.settings
    spins, balances = run.spins_and_balances
    books = _books(run)[0]
    reason = stop_reason(s, run.table.currency, books, balances, record.final_balance)
    return {
        "seed": s.seed,
        "currency": s.currency,
        "loss_limit": s.loss_limit,
        "ladder_step": s.ladder_step,
        "wait": s.wait,
        "spins": int(spins[-1]) if spins else 0,
        "stop_reason": reason,
    }


def _books(run: SessionRun) -> tuple[StrategyBooks, dict]:
    """The strategy's books of every round the table played, replayed from the start."""
    books = StrategyBooks(run.settings.base_unit, run.settings.ladder_step)
    bookings = {}
    for record in run.table.rounds:
        booking = books.book(record)
        if booking is not None:
            bookings[record.number] = booking
    return books, bookings


def play(settings: Settings, folder: Path | None, say: Sink = output.say, typed_prompt=None) -> SessionRun:
    """Plays one session. An error of the strategy is kept in `run.error`, an
    interrupt (Ctrl-C, or q in test mode) in `run.interrupted`; neither is raised.
    In test mode `typed_prompt` (default: `input`) reads each result."""
    typed = _TypedResults(typed_prompt or input, say) if settings.test_mode else None
    run = build(settings, folder, say, typed)
    host = SimKestrova(
        run.table,
        run.records,
        casino=settings.casino,
        table_name=settings.table,
        light_seconds=settings.light_seconds,
        say=say,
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
                settings.strategy_number(),
                settings.email,
                f"velmora-sim {__version__}",
                settings.live_stats,
            )
        except Exception as error:  # reported with the table's state by the caller
            run.error = error
            run.error_trace = traceback.format_exc()
        except KeyboardInterrupt as stop:
            run.interrupted = str(stop) or "Ctrl-C"
    spins, balances = run.spins_and_balances
    run.ledger = check(run.table, run.final_balance, spins, balances, _books(run)[1])
    if folder is not None and not run.interrupted:
        run.files = _write_chart(run, folder, say)
    return run


def _write_chart(run: SessionRun, folder: Path, say: Sink) -> list:
    files = [path for path in (folder / "sessions.csv", folder / "balance_lists.json") if path.exists()]
    files += run.records.mail_files
    spins, balances = run.spins_and_balances
    if not spins:
        return files
    if not chart.available():
        say("[chart] matplotlib is not installed: no balance chart drawn (pip install '.[play]')")
        return files
    s = run.settings
    run.chart_png = chart.save_balance_chart(
        folder / "balance_chart.png",
        spins,
        balances,
        title=f"Velmora at {s.casino}, {s.table}: {run.outcome}\n{chart_subtitle(s)}",
        **balance_guides(s),
    )
    files.append(run.chart_png)
    files += [chart_.png for chart_ in run.vistrel.charts if chart_.png is not None]
    return files


def balance_guides(settings: Settings) -> dict:
    """What a session's balance chart draws beside the balance: the start,
    the goal and the loss limit, in the session's currency."""
    return {
        "initial": round(settings.balance, 2),
        "goal": round(settings.goal, 2),
        "loss_limit": round(settings.loss_limit, 2),
        "currency": settings.currency,
    }


def table_state(run: SessionRun) -> list[str]:
    """What the table looked like when the session stopped."""
    table = run.table
    phase = (
        "betting open" if table.clock.time() < table.close_at else "betting closed"
    )  # as it stopped: no round played on
    return [
        f"table round {table.round} ({phase}), account {fmt(table.account)} {table.currency.code}, "
        f"{describe_chips_on_table(table)}"
    ]
