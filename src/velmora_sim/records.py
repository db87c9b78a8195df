"""What the host keeps after a session: saved lists, session rows, the report.

Files go into the run's output folder:

    balance_lists.json   the lists handed to save_balance, by name:
                         {"spins": [...], "balances": [...]}
    sessions.csv         one row per save_data record, with a header: the
                         host's nine fields, then the run's own
    outbox/*.eml         each report as a standard e-mail message (not sent)

With no folder (many sessions in a row) everything stays in memory. The
host's record keeps its nine items as they are; the run's own fields (seed,
settings, spins, why the session stopped) come from `describe(record)` and
are written beside them, in the CSV row and at the end of the report.
"""

from __future__ import annotations

import csv
import json
from collections.abc import Callable
from email.message import EmailMessage
from email.utils import formatdate, make_msgid
from pathlib import Path
from typing import NamedTuple

from .files import write_atomically


class SessionRecord(NamedTuple):
    """The host's session record: the nine items of save_data, in order."""

    date: str
    casino: str
    strategy: str
    base_unit: float
    initial_balance: float
    goal: float
    final_balance: float
    outcome: str
    duration: str


SESSION_COLUMNS = SessionRecord._fields

# The run's own fields, written beside the host's.
RUN_FIELDS = {
    "seed": "Seed",
    "currency": "Currency",
    "loss_limit": "Loss limit",
    "ladder_step": "Ladder step",
    "wait": "Wait (spins)",
    "spins": "Spins played",
    "stop_reason": "Stopped because",
}

# save_balance receives the spins, then the balances.
BALANCE_LIST_NAMES = ("spins", "balances")


def format_time(seconds) -> str:
    """Whole seconds as H:MM:SS."""
    seconds = int(seconds)
    sign = "-" if seconds < 0 else ""
    hours, rest = divmod(abs(seconds), 3600)
    minutes, secs = divmod(rest, 60)
    return f"{sign}{hours}:{minutes:02d}:{secs:02d}"


def _is_number(value) -> bool:
    return isinstance(value, int | float) and not isinstance(value, bool)


def _amount(value) -> str:
    return f"{value:.2f}" if _is_number(value) else str(value)


def money(value, currency: str) -> str:
    """An amount as the report shows it: two decimals and the currency."""
    return f"{_amount(value)} {currency}"


def report_text(
    casino, table, outcome, currency, base_unit, initial_balance, balance, goal, total_time, strategy, run_fields=None
) -> str:
    lines = [
        f"{strategy} session report",
        "",
        f"Casino:          {casino}",
        f"Table:           {table}",
        f"Outcome:         {outcome}",
        f"Base unit:       {base_unit} {currency}",
        f"Initial balance: {_amount(initial_balance)} {currency}",
        f"Final balance:   {_amount(balance)} {currency}",
    ]
    if _is_number(balance) and _is_number(initial_balance):
        lines.append(f"Profit:          {balance - initial_balance:+.2f} {currency}")
    lines += [f"Goal:            {_amount(goal)} {currency}", f"Duration:        {total_time}"]
    for name, value in (run_fields or {}).items():
        lines.append(f"{RUN_FIELDS[name] + ':':<17}{value}")
    return "\n".join(lines) + "\n"


class Records:
    def __init__(self, folder: Path | None = None, describe: Callable[[SessionRecord], dict] | None = None):
        self.folder = Path(folder) if folder is not None else None
        self.describe = describe
        self.balance_lists: list[list] = []
        self.records: list[SessionRecord] = []
        self.run_fields: list[dict] = []
        self.mails: list[EmailMessage] = []
        self.mail_files: list[Path] = []

    def save_balance(self, values) -> None:
        self.balance_lists.append(list(values))
        if self.folder is not None:
            write_atomically(
                self.folder / "balance_lists.json", lambda handle: json.dump(self.labelled_lists(), handle)
            )

    def labelled_lists(self) -> dict:
        names = BALANCE_LIST_NAMES + tuple(
            f"list {n}" for n in range(len(BALANCE_LIST_NAMES) + 1, len(self.balance_lists) + 1)
        )
        return dict(zip(names, self.balance_lists, strict=False))

    def save_data(self, record) -> None:
        items = list(record)
        if len(items) != len(SESSION_COLUMNS):
            raise ValueError(f"a session record has {len(SESSION_COLUMNS)} items, got {len(items)}")
        row = SessionRecord(*items)
        self.records.append(row)
        self.run_fields.append(self.describe(row) if self.describe is not None else {})
        if self.folder is not None:
            write_atomically(self.folder / "sessions.csv", self._write_rows)

    def _write_rows(self, handle) -> None:
        writer = csv.writer(handle)
        writer.writerow(SESSION_COLUMNS + tuple(RUN_FIELDS))
        for row, fields in zip(self.records, self.run_fields, strict=True):
            writer.writerow(list(row) + [fields.get(name, "") for name in RUN_FIELDS])

    def send_email(
        self,
        casino,
        table,
        to_addr,
        outcome,
        currency,
        base_unit,
        initial_balance,
        balance,
        goal,
        total_time,
        strategy,
        *,
        from_addr,
    ) -> None:
        message = EmailMessage()
        message["From"] = str(from_addr)
        message["To"] = str(to_addr)
        message["Subject"] = f"{strategy} session report: {outcome} at {casino}"
        message["Date"] = formatdate(localtime=True)
        message["Message-ID"] = make_msgid(domain="velmora-sim.invalid")
        fields = self.run_fields[-1] if self.run_fields else {}
        message.set_content(
            report_text(
                casino,
                table,
                outcome,
                currency,
                base_unit,
                initial_balance,
                balance,
                goal,
                total_time,
                strategy,
                fields,
            )
        )
        self.mails.append(message)
        if self.folder is not None:
            path = self.folder / "outbox" / f"report-{len(self.mails):03d}.eml"
            self.mail_files.append(write_atomically(path, lambda handle: handle.write(bytes(message)), binary=True))
