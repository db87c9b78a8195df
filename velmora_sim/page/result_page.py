"""The pages the server answers a submitted form with: a session's outcome, or why none was played.

Every text that comes from the form or from the session is escaped; the
balance chart is embedded in the page, so that nothing outside the page's
own folder is ever served.
"""

from __future__ import annotations

import base64
import html
from pathlib import Path

from .form_session import FormSession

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


def refusal_page(message: str) -> str:
    return _page("No session played", ["<h1>No session played</h1>", f'<p class="refused">{html.escape(message)}</p>'])


def session_page(session: FormSession) -> str:
    run = session.run
    s = run.settings
    title = f"Session {session.number}: {run.outcome or 'no outcome'}"
    body = [f'<h1>Session {session.number}: <span id="outcome">{html.escape(str(run.outcome))}</span></h1>']
    body += [f'<p class="refused">{html.escape(warning)}</p>' for warning in session.warnings]
    if run.interrupted:
        stopped = html.escape(run.interrupted)
        body.append(f'<p class="refused" id="interrupted">The session was stopped before it ended: {stopped}</p>')
    if run.error is not None:
        body.append(
            f'<p class="refused" id="error">The strategy stopped with an error: '
            f"{html.escape(type(run.error).__name__)}: {html.escape(str(run.error))}</p>"
        )
    body += [
        "<table>",
        _row("Wait for misses (as the strategy read it)", "used_wait", session.wait),
        _row("Ladder increment (as the strategy read it)", "used_ladder_step", session.ladder_step),
        _row("Seed", "seed", s.seed),
        _row("Base unit", "base_unit", f"{s.base_unit} {s.currency}"),
        _row("Balance at the start", "initial_balance", s.balance),
        _row("Final balance", "final_balance", run.final_balance),
        _row("Stopped because", "stop_reason", run.stop_reason),
        "</table>",
    ]
    if run.chart_png is not None:
        body.append(_chart(run.chart_png))
    if run.records.mails:
        body += ["<h2>Session report</h2>", _pre("report", run.records.mails[-1].get_content().rstrip().splitlines())]
    if run.ledger is not None:
        body += ["<h2>Ledger check</h2>", _pre("ledger", run.ledger.lines())]
    body += ["<h2>Session log</h2>", _pre("session_log", session.log)]
    return _page(title, body)


def _chart(png: Path) -> str:
    data = base64.b64encode(Path(png).read_bytes()).decode("ascii")
    return f'<img id="balance_chart" class="chart" alt="balance over the session" src="data:image/png;base64,{data}">'
