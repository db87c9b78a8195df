"""Clocks for the table and the strategy.

The runner binds the strategy's `time` to the table's clock, so the session's
pauses and the table's rounds run on one timeline. `VirtualClock` only moves
when someone sleeps on it: a session of hours plays in seconds and the same
seed always gives the same session. `RealClock` keeps the real pauses.
"""

from __future__ import annotations

import math
import time as _time
from typing import Protocol


class Clock(Protocol):
    """What the table and the strategy ask of a clock (the `time` module's two calls)."""

    def time(self) -> float: ...

    def sleep(self, seconds: float) -> None: ...


class VirtualClock:
    def __init__(self, start: float | None = None):
        self._start = _time.time() if start is None else float(start)
        self._elapsed = 0.0

    def time(self) -> float:
        return self._start + self._elapsed

    def sleep(self, seconds) -> None:
        seconds = float(seconds)
        if math.isnan(seconds) or seconds < 0:
            raise ValueError("sleep length must be non-negative")
        self._elapsed += seconds


class RealClock:
    def time(self) -> float:
        return _time.time()

    def sleep(self, seconds) -> None:
        _time.sleep(seconds)
