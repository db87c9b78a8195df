"""The progress bars: drawn on a terminal only, where tqdm is installed.

Every bar the simulator draws comes from here, so all of them behave alike:
they go to standard error, and only when it is a terminal (a log or a pipe
gets no frames of a bar, only the answer); a bar appears once its work has
lasted `SHOWN_AFTER` seconds, so a quick answer shows none; it gives the time
left; and it is cleared when its work ends or is interrupted, before the
answer is printed. Without tqdm nothing is drawn.
"""

from __future__ import annotations

import sys
from collections.abc import Iterable, Iterator
from contextlib import contextmanager
from typing import TYPE_CHECKING, TextIO

if TYPE_CHECKING:
    from tqdm import tqdm

SHOWN_AFTER = 1.0  # seconds
TIME_LEFT = "{remaining} left"  # tqdm's estimate from the rate so far


def terminal(stream: TextIO | None = None) -> TextIO | None:
    """The stream a bar is drawn on (standard error unless given), or None
    where none is drawn: the stream is not a terminal, or tqdm is missing."""
    stream = sys.stderr if stream is None else stream
    try:
        import tqdm  # noqa: F401  (optional: a bar is a comfort, not a need)
    except ImportError:
        return None
    try:
        return stream if stream.isatty() else None
    except (AttributeError, ValueError):  # no isatty, or a closed stream
        return None


def new_bar(stream: TextIO, label: str, total: float, shown: str, shown_after: float = SHOWN_AFTER, **options) -> tqdm:
    """A bar on `stream` (a terminal): `label: 40%|####  | shown`, where
    `shown` is a tqdm format of what follows the bar."""
    from tqdm import tqdm

    return tqdm(
        total=total,
        file=stream,
        delay=shown_after,
        leave=False,
        miniters=0,  # every update may redraw, at most every mininterval
        smoothing=0,  # the time left from the average rate since the start
        bar_format=f"{label}: {{percentage:3.0f}}%|{{bar}}| {shown}",
        **options,
    )


@contextmanager
def bar(
    label: str, total: float, shown: str = TIME_LEFT, stream: TextIO | None = None, shown_after: float = SHOWN_AFTER
) -> Iterator[tqdm | None]:
    """A bar for work of `total` units, cleared when the block ends; None where no bar is drawn."""
    drawn_on = terminal(stream)
    if drawn_on is None:
        yield None
        return
    with new_bar(drawn_on, label, total, shown, shown_after) as shown_bar:
        yield shown_bar


def with_progress(seeds: range, stream: TextIO | None = None) -> Iterable[int]:
    """The seeds, counted off on a bar as each session is played. A run that
    stops early (Ctrl-C) drops the iterator, and with it clears the bar."""
    drawn_on = terminal(stream)
    if drawn_on is None:
        return seeds
    return new_bar(drawn_on, "sessions", len(seeds), "{n_fmt}/{total_fmt}, " + TIME_LEFT, iterable=seeds)
