"""The bars of the odds and best-policy commands, one per kind of long work.

Each is a context manager that yields the callable its work reports to, or
None where no bar is drawn (see `progress_bar`: a terminal only, tqdm
installed); the bar is cleared when the block ends, so the answer printed
after it stands alone. The time left is tqdm's, from the rate so far.

- the exact solve: `progress(peak, states)` as each peak's solve begins; the
  solver takes the peaks (the highest balance so far) one at a time, from
  the starting balance up towards the goal, so the peak tells how far it has
  come and the states found how much work it has done;
- sampling: `progress(done, fraction)`, the sessions played so far and the
  share of the sampling done;
- the best policy: `progress(fraction)`, the share of its solve done;
- a sweep: `finished()` as each setting's answer comes, one bar over all
  the settings.
"""

from __future__ import annotations

from collections.abc import Callable, Iterator
from contextlib import contextmanager
from typing import TYPE_CHECKING, TextIO

from ..progress_bar import SHOWN_AFTER, TIME_LEFT, bar
from ..settings import Settings

if TYPE_CHECKING:
    from .sampling import Progress as SamplingReport  # progress(done, fraction)

# progress(peak, states): the native solver's call as each peak's solve begins
Report = Callable[[float, int], None]
Solved = Callable[[float], None]  # progress(fraction)

WITH_DESCRIPTION = "{desc}, " + TIME_LEFT


@contextmanager
def peak_progress(
    case: Settings, stream: TextIO | None = None, shown_after: float = SHOWN_AFTER
) -> Iterator[Report | None]:
    """The exact solve's bar: the peak being solved against the target."""
    initial, goal = round(case.balance, 2), round(case.goal, 2)
    target = initial + goal  # as the session computes it
    with bar("exact odds", goal, WITH_DESCRIPTION, stream, shown_after) as shown:
        if shown is None:
            yield None
            return

        def report(peak: float, states: int) -> None:
            shown.set_description_str(f"peak {peak:.2f} of {target:.2f}, {states:,} states found", refresh=False)
            _move_to(shown, min(max(peak - initial, 0.0), goal))

        yield report


@contextmanager
def sampling_progress(
    stream: TextIO | None = None, shown_after: float = SHOWN_AFTER
) -> Iterator[SamplingReport | None]:
    """The bar of an estimate's sessions: the sessions played so far."""
    with bar("sampling", 1.0, WITH_DESCRIPTION, stream, shown_after) as shown:
        if shown is None:
            yield None
            return

        def report(done: int, fraction: float) -> None:
            shown.set_description_str(f"{done:,} sessions", refresh=False)
            _move_to(shown, _share(fraction))

        yield report


@contextmanager
def policy_progress(stream: TextIO | None = None, shown_after: float = SHOWN_AFTER) -> Iterator[Solved | None]:
    """The best policy's bar."""
    with bar("best policy", 1.0, TIME_LEFT, stream, shown_after) as shown:
        yield None if shown is None else lambda fraction: _move_to(shown, _share(fraction))


@contextmanager
def sweep_progress(
    settings: int, stream: TextIO | None = None, shown_after: float = SHOWN_AFTER
) -> Iterator[Callable[[], None] | None]:
    """A sweep's one bar: the settings answered so far, of `settings`."""
    with bar("odds", settings, "{n_fmt}/{total_fmt} settings, " + TIME_LEFT, stream, shown_after) as shown:
        yield None if shown is None else lambda: shown.update(1)


def _share(fraction: float) -> float:
    return min(max(fraction, 0.0), 1.0)


def _move_to(shown, value: float) -> None:
    """Moves the bar to `value` (tqdm counts in steps, not positions)."""
    shown.update(value - shown.n)
