"""The pages the server answers a submitted form with: a session's outcome, or why none was played.

Every text that comes from the form or from the session is escaped; the
balance chart is drawn for the page and embedded in it, twice: as wide as
the panel at its widest, and narrower for a narrow screen, where a wider
chart's text would shrink past reading; the session's own chart (wider, with
its settings in the title) is linked. A long log is shown by its first and
last lines, with a link to the whole log file, which the server serves from
the sessions' folder under SESSIONS_PATH. The way back to the settings page
carries the form's fields, which that page's script types in again.
"""

from __future__ import annotations

import base64
import html
import urllib.parse
from pathlib import Path

from .. import chart
from ..account import account_end
from ..chips import fmt
from ..session import balance_guides
from .amounts import amount
from .form_reading import LADDER_STEP_WORDS, Reading
from .form_session import LOG_FILE, FormSession
from .served_page import STYLE

SESSIONS_PATH = "/sessions/"
SETTING_COLUMN = 30  # percent of the page for the names of the settings, in every table
STOPPED = "stopped"  # a session ended early has no outcome of its own
# The page's charts keep their text at least about 0.7 of its drawn size (a
# chart shown narrower than drawn shrinks its text with it): the wide one
# fills the panel at its widest, the narrow one a phone's width.
WIDE_CHART_INCHES = (6.0, 3.8)
NARROW_CHART_INCHES = (4.2, 3.6)
NARROW_SCREEN = "(max-width: 40rem)"  # below it, the panel is narrower than the wide chart can shrink to

_PAGE = """<!DOCTYPE html>
<html lang="en">
<head>
    <meta charset="utf-8">
    <meta name="viewport" content="width=device-width, initial-scale=1">
    <title>{title}</title>
    <link rel="icon" href="data:,">
    <link rel="stylesheet" href="/style.css">
    <style>
{style}
    </style>
</head>
<body>
    <main class="panel answer">
{body}
        <p><a id="back" href="{back}">Back to the strategy settings</a></p>
    </main>
</body>
</html>
"""


def _page(title: str, body: list[str], form: dict[str, str] | None = None) -> str:
    return _PAGE.format(
        title=html.escape(title),
        style=STYLE.rstrip(),
        body="\n".join(" " * 8 + line for line in body),
        back=html.escape(back_to_settings(form)),
    )


def back_to_settings(form: dict[str, str] | None) -> str:
    """The settings page's address, with the fields of `form` for its script
    to type in again (none for a request that brought no form)."""
    return "/" + ("?" + urllib.parse.urlencode(form) if form else "")


def _pre(element_id: str, lines: list[str]) -> str:
    return f'<pre id="{element_id}">' + html.escape("\n".join(lines)) + "</pre>"


def _row(label: str, element_id: str, value) -> str:
    return f'<tr><th scope="row">{html.escape(label)}</th><td id="{element_id}">{html.escape(str(value))}</td></tr>'


def _columns(*widths: int) -> str:
    """The widths of a table's first columns, in percent of the page's; the
    last column takes the rest. Tables that share the first width line up."""
    return "<colgroup>" + "".join(f'<col style="width: {width}%">' for width in widths) + "<col></colgroup>"


def _reading_row(label: str, name: str, reading: Reading, also: str = "") -> str:
    """`also`: the form's own words for the setting, under its name."""
    words = f'<span class="form-words" id="{name}_words">“{html.escape(also)}”</span>' if also else ""
    cells = [
        f'<th scope="row">{html.escape(label)}{words}</th>',
        f'<td id="typed_{name}">{html.escape(reading.typed_text)}</td>',
        f'<td id="used_{name}">{html.escape(str(reading.read))}</td>',
        f'<td id="{name}_reason" class="{"refused" if reading.reason else ""}">{html.escape(reading.reason)}</td>',
    ]
    return "<tr>" + "".join(cells) + "</tr>"


def _log(session: FormSession) -> list[str]:
    log = session.log
    out = ["<h2>Session log</h2>"]
    link = ""
    if session.log_file is not None:
        link = _session_file(session, LOG_FILE, element_id="log_file")
    head, tail = len(log.head), len(log.tail)
    if log.count == head + tail:
        if link:
            out.append(f"<p>{log.count:,} lines, also in {link}.</p>")
        return [*out, _pre("session_log", log.lines())]
    left_out = log.count - head - tail
    where = f"the whole log is in {link}" if link else "the log file could not be written"
    shown = f"the first {head} and the last {tail}"
    out.append(f'<p id="log_shortened">{log.count:,} lines: {shown}; {where}.</p>')
    marker = f"… {left_out:,} lines left out …"
    return [*out, _pre("session_log", [*log.head, marker, *log.tail])]


def refusal_page(message: str, form: dict[str, str] | None = None) -> str:
    """Why no session was played; `form`: the refused form, which the way
    back keeps."""
    body = ["<h1>No session played</h1>", f'<p class="refused">{html.escape(message)}</p>']
    return _page("No session played", body, form)


def session_page(session: FormSession, sent: dict[str, str] | None = None) -> str:
    """A session's answer; `sent`: a form that came while the session played
    and was not played, whose sender gets this answer and keeps that form."""
    run = session.run
    s = run.settings
    outcome = STOPPED if run.interrupted else run.outcome or "no outcome"
    title = f"Session {session.number}: {outcome}"
    body = [f'<h1>Session {session.number}: <span id="outcome">{html.escape(outcome)}</span></h1>']
    if sent is not None:
        body.append(
            f'<p class="refused" id="not_played">Your form was not played: session {session.number} was playing '
            "when it came. This is that session's answer.</p>"
        )
    body += [f'<p class="refused">{html.escape(warning)}</p>' for warning in session.warnings]
    if run.interrupted:
        stopped = html.escape(run.interrupted)
        body.append(f'<p class="refused" id="interrupted">The session was stopped before it ended: {stopped}</p>')
    if run.error is not None:
        body.append(
            f'<p class="refused" id="error">The strategy stopped with an error: '
            f"{html.escape(type(run.error).__name__)}: {html.escape(str(run.error))}</p>"
        )
    c = s.currency
    final = "none: no report" if run.final_balance is None else amount(run.final_balance, c)
    end = account_end(s, run.table.account, run.final_balance)
    if end.below_limit and not run.interrupted:
        body.append(f'<p class="refused" id="below_loss_limit">{html.escape(end.limit_line())}</p>')
    body += [
        '<table id="form_settings">',
        _columns(SETTING_COLUMN, 19, 25),
        '<tr><th scope="col">Setting</th><th scope="col">Typed</th><th scope="col">The strategy read</th>'
        '<th scope="col">Why it differs</th></tr>',
        _reading_row("Wait for misses", "wait", session.wait),
        _reading_row("Ladder step", "ladder_step", session.ladder_step, also=LADDER_STEP_WORDS),
        "</table>",
        '<table id="amounts">',
        _columns(SETTING_COLUMN),
        _row("Seed", "seed", s.seed),
        _row("Base unit", "base_unit", amount(s.base_unit, c)),
        _row("Balance at the start", "initial_balance", amount(s.balance, c)),
        _row("Goal", "goal", "+" + amount(s.goal, c)),
        _row("Loss limit", "loss_limit", "-" + amount(s.loss_limit, c)),
        _row("Final balance", "final_balance", final),
        _row("Table's account", "table_account", f"{fmt(end.account)} {c}"),
        _row("Stopped because", "stop_reason", run.stop_reason),
        "</table>",
    ]
    if run.chart_png is not None:
        body += _chart(session)
    if run.records.mails:
        body += ["<h2>Session report</h2>", _pre("report", run.records.mails[-1].get_content().rstrip().splitlines())]
    if run.ledger is not None:
        body += ["<h2>Ledger check</h2>", _pre("ledger", _under_heading(run.ledger.lines()))]
    body += _log(session)
    return _page(title, body, session.form if sent is None else sent)


def _under_heading(lines: list[str]) -> list[str]:
    """A block of lines whose first names it, under a heading that already
    does: the rest, moved back by the indent they had under their name."""
    rest = lines[1:]
    indent = min((len(line) - len(line.lstrip()) for line in rest if line.strip()), default=0)
    return [line[indent:] for line in rest]


def _png(data: bytes) -> str:
    return "data:image/png;base64," + base64.b64encode(data).decode("ascii")


def _session_file(session: FormSession, name: str, element_id: str = "") -> str:
    """A link to a file of the session's folder, as the server serves it."""
    href = SESSIONS_PATH + urllib.parse.quote(session.folder.name) + "/" + urllib.parse.quote(name)
    named = f' id="{element_id}"' if element_id else ""
    return f'<a{named} href="{html.escape(href)}">{html.escape(name)}</a>'


def _chart(session: FormSession) -> list[str]:
    """The balance chart drawn for the page's width (a narrower one for a
    narrow screen), and a link to the session's own chart."""
    run = session.run
    spins, balances = run.spins_and_balances
    wide, narrow = (
        _png(chart.balance_png(spins, balances, size=size, **balance_guides(run.settings)))
        for size in (WIDE_CHART_INCHES, NARROW_CHART_INCHES)
    )
    picture = (
        f'<picture><source media="{NARROW_SCREEN}" srcset="{narrow}">'
        f'<img id="balance_chart" class="chart" alt="balance over the session" src="{wide}"></picture>'
    )
    return [
        picture,
        f"<p>The session's chart, with its settings: {_session_file(session, Path(run.chart_png).name)}.</p>",
    ]
