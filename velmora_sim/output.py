"""Where the simulator's own lines go: one sink, a callable that takes a line.

The table's events, the host's notices and the runner's messages all go to
the sink they are given; `print` shows them, `silent` drops them, and a
list's `append` keeps them for a test.
"""

from __future__ import annotations

from collections.abc import Callable

Sink = Callable[[str], None]


def silent(line: str) -> None:
    """The sink of a run that shows nothing (many sessions in a row)."""
