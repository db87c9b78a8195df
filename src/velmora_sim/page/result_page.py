"""The pages the server answers a submitted form with: a session's outcome, or why none was played.

Every text that comes from the form or from the session is escaped; the
balance chart is embedded in the page. A long log is shown by its first and
last lines, with a link to the whole log file, which the server serves from
the sessions' folder under SESSIONS_PATH.
"""

from __future__ import annotations

import base64
import html
import urllib.parse
from pathlib import Path

from ..account import account_end
from ..chips import fmt
from ..records import money
from .form_reading import Reading
from .form_session import LOG_FILE, FormSession

SESSIONS_PATH = "/sessions/"
STOPPED = "stopped"  # a session ended early has no outcome of its own

_PAGE = """<!DOCTYPE html>
<html lang="en">
<head>
    <meta charset="utf-8">
    <meta name="viewport" content="width=device-width, initial-scale=1">
    <title>{title}</title>
    <link rel="icon" href="data:,">
    <link rel="stylesheet" href="/style.css">
</head>
<body>
    <main class="panel">
{body}
        <p><a href="/">Back to the strategy settings</a></p>
    </main>
</body>
</html>
"""


def _page(title: str, body: list[str]) -> str:
    return _PAGE.format(title=html.escape(title), body="\n".join(" " * 8 + line for line in body))


def _pre(element_id: str, lines: list[str]) -> str:
    return f'<pre id="{element_id}">' + html.escape("\n".join(lines)) + "</pre>"


def _row(label: str, element_id: str, value) -> str:
    return f'<tr><th scope="row">{html.escape(label)}</th><td id="{element_id}">{html.escape(str(value))}</td></tr>'


def _amount(value, currency: str) -> str:
    """Two decimals and the currency, as the report shows amounts; an amount
    with finer digits (a base unit of 0.125) keeps them."""
    if isinstance(value, float) and round(value, 2) != value:
        return f"{value!r} {currency}"
    return money(value, currency)


def _reading_row(label: str, name: str, reading: Reading) -> str:
    cells = [
        f'<th scope="row">{html.escape(label)}</th>',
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
        href = SESSIONS_PATH + urllib.parse.quote(session.folder.name) + "/" + LOG_FILE
        link = f'<a id="log_file" href="{html.escape(href)}">{html.escape(LOG_FILE)}</a>'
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


def refusal_page(message: str) -> str:
    return _page("No session played", ["<h1>No session played</h1>", f'<p class="refused">{html.escape(message)}</p>'])


def session_page(session: FormSession) -> str:
    run = session.run
    s = run.settings
    outcome = STOPPED if run.interrupted else run.outcome or "no outcome"
    title = f"Session {session.number}: {outcome}"
    body = [f'<h1>Session {session.number}: <span id="outcome">{html.escape(outcome)}</span></h1>']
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
    final = "none: no report" if run.final_balance is None else _amount(run.final_balance, c)
    end = account_end(s, run.table.account, run.final_balance)
    if end.below_limit and not run.interrupted:
        body.append(f'<p class="refused" id="below_loss_limit">{html.escape(end.limit_line())}</p>')
    body += [
        '<table id="form_settings">',
        '<tr><th scope="col">Setting</th><th scope="col">Typed</th><th scope="col">The strategy read</th>'
        '<th scope="col">Why it differs</th></tr>',
        _reading_row("Wait for misses", "wait", session.wait),
        _reading_row("Ladder step", "ladder_step", session.ladder_step),
        "</table>",
        "<table>",
        _row("Seed", "seed", s.seed),
        _row("Base unit", "base_unit", _amount(s.base_unit, c)),
        _row("Balance at the start", "initial_balance", _amount(s.balance, c)),
        _row("Goal", "goal", "+" + _amount(s.goal, c)),
        _row("Loss limit", "loss_limit", "-" + _amount(s.loss_limit, c)),
        _row("Final balance", "final_balance", final),
        _row("Table's account", "table_account", f"{fmt(end.account)} {c}"),
        _row("Stopped because", "stop_reason", run.stop_reason),
        "</table>",
    ]
    if run.chart_png is not None:
        body.append(_chart(run.chart_png))
    if run.records.mails:
        body += ["<h2>Session report</h2>", _pre("report", run.records.mails[-1].get_content().rstrip().splitlines())]
    if run.ledger is not None:
        body += ["<h2>Ledger check</h2>", _pre("ledger", run.ledger.lines())]
    body += _log(session)
    return _page(title, body)


def _chart(png: Path) -> str:
    data = base64.b64encode(Path(png).read_bytes()).decode("ascii")
    return f'<img id="balance_chart" class="chart" alt="balance over the session" src="data:image/png;base64,{data}">'
