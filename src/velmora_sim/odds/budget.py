"""The time an answer may take: `--time-limit`, measured on one clock.

Every answer of `odds` and `best-policy` comes within its time limit: an
exact solve that is predicted to take longer is not started, one that runs
past its share stops, and the rest of the time samples an estimate. The clock
is `clock` below, so a test can put its own in its place and decide the
budget exactly.
"""

from __future__ import annotations

import math
import os
import time
from dataclasses import dataclass, field

DEFAULT_TIME_LIMIT = 10.0  # seconds

# Shares of the limit, counted from the answer's start, by which each part of
# it must be done; the best policy takes what remains up to the whole limit.
# The exact solve stops early enough that sampling its estimate still has time.
EXACT_SHARE = 0.5
SCHEME_SHARE = 0.7  # the scheme's figures, exact or estimated
BOLD_PLAY_SHARE = 0.8

clock = time.monotonic  # read at each call, so a test can replace it


def now() -> float:
    return clock()


@dataclass
class Budget:
    """The seconds an answer may still take, from when it was started."""

    limit: float  # seconds; math.inf: no limit
    started: float = field(default_factory=now)

    @property
    def unlimited(self) -> bool:
        return math.isinf(self.limit)

    def elapsed(self) -> float:
        return now() - self.started

    def remaining(self) -> float:
        return max(0.0, self.limit - self.elapsed())

    def expired(self) -> bool:
        return not self.unlimited and self.elapsed() >= self.limit

    def fits(self, seconds: float) -> bool:
        """Whether work of `seconds` fits in what remains."""
        return self.unlimited or seconds <= self.remaining()

    def until(self, share: float) -> Budget:
        """The budget that ends at `share` of this one's limit, from the same start."""
        return Budget(self.limit * share, self.started)

    def part(self, share: float) -> Budget:
        """A budget of `share` of what remains, starting now."""
        return Budget(self.limit if self.unlimited else self.remaining() * share)


class OutOfTime(Exception):
    """A solve stopped because its share of the time limit was spent."""


def about(seconds: float) -> str:
    """A duration as a player reads it: 40 ms, 12 s, 17 min, 1.4 h, 8 days."""
    if seconds < 1:
        return f"{max(seconds * 1000, 1):.0f} ms"
    if seconds < 100:
        return f"{seconds:.0f} s"
    if seconds < 3600:
        return f"{seconds / 60:.0f} min"
    if seconds < 48 * 3600:
        return f"{seconds / 3600:.1f} h"
    return f"{seconds / 86400:.0f} days"


def limit_text(limit: float) -> str:
    return "no" if math.isinf(limit) else f"the {limit:g} s"


def over_limit(what: str, predicted_seconds: float, limit: float, cores: int = 1) -> str:
    """The line that says why an exact answer was not computed: `predicted_seconds`
    is the time the work takes on `cores` cores."""
    on = "of CPU" if cores == 1 else f"on {cores} cores"
    return (
        f"{what}: about {about(predicted_seconds)} {on}, over {limit_text(limit)} limit; --time-limit inf waits for it"
    )


def cores() -> int:
    """The cores this process may run on."""
    try:
        return len(os.sched_getaffinity(0))
    except AttributeError:  # Windows and macOS have no affinity call
        return os.cpu_count() or 1
