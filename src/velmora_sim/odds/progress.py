"""A progress bar for a long exact solve, shown only on a terminal.

The solver takes the peaks (the highest balance so far) one at a time, from
the starting balance up towards the goal, so the peak being solved tells how
far the solve has come; the states found so far tell how much work it has
done. A solve that ends within `SHOWN_AFTER` seconds prints nothing, and the
bar is cleared when the solve ends or is interrupted.
"""

from __future__ import annotations

import sys
from collections.abc import Callable, Iterator
from contextlib import contextmanager
from typing import TextIO

from ..settings import Settings

SHOWN_AFTER = 1.0  # seconds

# progress(peak, states): the native solver's call as each peak's solve begins
Report = Callable[[float, int], None]


@contextmanager
def peak_progress(
    case: Settings, stream: TextIO | None = None, shown_after: float = SHOWN_AFTER
) -> Iterator[Report | None]:
    """Yields the report for the solver, or None where no bar is shown
    (the stream is not a terminal, or tqdm is not installed)."""
    stream = sys.stderr if stream is None else stream
    try:
        from tqdm import tqdm
    except ImportError:
        yield None
        return
    if not stream.isatty():
        yield None
        return
    initial, goal = round(case.balance, 2), round(case.goal, 2)
    target = initial + goal  # as the session computes it
    with tqdm(
        total=goal,
        file=stream,
        delay=shown_after,
        leave=False,
        bar_format="exact odds: {percentage:3.0f}%|{bar}| {desc}",
    ) as bar:

        def report(peak: float, states: int) -> None:
            bar.set_description_str(f"peak {peak:.2f} of {target:.2f}, {states:,} states found", refresh=False)
            bar.update(min(max(peak - initial, 0.0), goal) - bar.n)

        yield report
