"""What the host keeps after a session: saved lists, session rows, the report.

Files go into one output folder:

    balance_lists.json   every list handed to save_balance, in order
    sessions.csv         one row per save_data record, with a header
    outbox/*.eml         each report as a standard e-mail message (not sent)

With no folder (many sessions in a row) everything stays in memory.
"""

from __future__ import annotations

import csv
import json
from email.message import EmailMessage
from email.utils import formatdate, make_msgid
from pathlib import Path

SESSION_COLUMNS = ("date", "casino", "strategy", "base_unit", "initial_balance", "goal", "final_balance", "outcome", "duration")


def format_time(seconds) -> str:
    """Whole seconds as H:MM:SS."""
    seconds = int(seconds)
    sign = "-" if seconds < 0 else ""
    hours, rest = divmod(abs(seconds), 3600)
    minutes, secs = divmod(rest, 60)
    return f"{sign}{hours}:{minutes:02d}:{secs:02d}"


def _amount(value) -> str:
    return f"{value:.2f}" if isinstance(value, (int, float)) and not isinstance(value, bool) else str(value)


def report_text(casino, table, outcome, currency, base_unit, initial_balance, balance, goal, total_time, strategy) -> str:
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
    if all(isinstance(v, (int, float)) and not isinstance(v, bool) for v in (balance, initial_balance)):
        lines.append(f"Profit:          {balance - initial_balance:+.2f} {currency}")
    lines += [f"Goal:            {_amount(goal)} {currency}", f"Duration:        {total_time}"]
    return "\n".join(lines) + "\n"


class Records:
    def __init__(self, folder: Path | None = None, *, keep_mail_files: bool = True):
        self.folder = Path(folder) if folder is not None else None
        self.keep_mail_files = keep_mail_files
        self.balance_lists: list[list] = []
        self.rows: list[list] = []
        self.mails: list[EmailMessage] = []
        self.mail_files: list[Path] = []

    def save_balance(self, values) -> None:
        self.balance_lists.append(list(values))
        if self.folder is not None:
            self.folder.mkdir(parents=True, exist_ok=True)
            with open(self.folder / "balance_lists.json", "w", encoding="utf-8") as handle:
                json.dump(self.balance_lists, handle)

    def save_data(self, record) -> None:
        row = list(record)
        if len(row) != len(SESSION_COLUMNS):
            raise ValueError(f"a session record has {len(SESSION_COLUMNS)} items, got {len(row)}")
        self.rows.append(row)
        if self.folder is not None:
            self.folder.mkdir(parents=True, exist_ok=True)
            path = self.folder / "sessions.csv"
            new_file = not path.exists() or path.stat().st_size == 0
            with open(path, "a", newline="", encoding="utf-8") as handle:
                writer = csv.writer(handle)
                if new_file:
                    writer.writerow(SESSION_COLUMNS)
                writer.writerow(row)

    def send_email(self, casino, table, to_addr, outcome, currency, base_unit, initial_balance, balance, goal, total_time, strategy, *, from_addr) -> None:
        message = EmailMessage()
        message["From"] = str(from_addr)
        message["To"] = str(to_addr)
        message["Subject"] = f"{strategy} session report: {outcome} at {casino}"
        message["Date"] = formatdate(localtime=True)
        message["Message-ID"] = make_msgid(domain="velmora-sim.invalid")
        message.set_content(report_text(casino, table, outcome, currency, base_unit, initial_balance, balance, goal, total_time, strategy))
        self.mails.append(message)
        if self.folder is not None and self.keep_mail_files:
            outbox = self.folder / "outbox"
            outbox.mkdir(parents=True, exist_ok=True)
            path = outbox / f"report-{len(list(outbox.glob('report-*.eml'))) + 1:03d}.eml"
            path.write_bytes(bytes(message))
            self.mail_files.append(path)
