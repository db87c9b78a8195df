"""Where the simulator's own lines go: one sink, a callable that takes a line.

The table's events, the host's notices and the runner's messages all go to
the sink they are given; `say` shows them, `silent` drops them, and a list's
`append` keeps them for a test. Every line the commands print goes through
`say`, so how the terminal is written to is decided here alone.
"""

from __future__ import annotations

import sys
from collections.abc import Callable

Sink = Callable[[str], None]


def say(line: str = "", *, error: bool = False, flush: bool = False) -> None:
    """Prints one line: on standard output, or with `error` on standard error.

    The streams are looked up at each call, so a redirected or captured
    stream (a page session's log, a test) gets the line."""
    print(line, file=sys.stderr if error else sys.stdout, flush=flush)


def silent(line: str) -> None:
    """The sink of a run that shows nothing (many sessions in a row)."""
