"""The wheel: single-zero results from its own seeded random source.

The wheel keeps every result it has shown, newest last, starting with a run
of earlier results so that a player arriving at the table finds a history
board. In typed-in mode the results come from a function instead (the
player's own entries).

The draws are part of the contract with every other model of a session: the
board's earlier results (as many as the native core's sessions draw) come
first, then one draw per round, all from `random.Random(seed).randint(0, 36)`,
so that a seed names one session.
"""

from __future__ import annotations

import random
from collections.abc import Callable
from typing import Protocol

from ._odds import EARLIER_RESULTS


class ResultBoard(Protocol):
    """What the table asks of a wheel: a new result, and the board of past ones."""

    def spin(self) -> int: ...

    def result(self, k: int) -> int | None: ...


class Wheel:
    def __init__(self, seed=None, earlier_results: int = EARLIER_RESULTS, source: Callable[[], int] | None = None):
        self._random = random.Random(seed)
        self._source = source
        self.history: list[int] = [self._draw() for _ in range(earlier_results)]

    def _draw(self) -> int:
        return self._random.randint(0, 36)

    def spin(self) -> int:
        result = self._source() if self._source is not None else self._draw()
        self.history.append(result)
        return result

    def result(self, k: int):
        """The k-th latest result (k = 1 newest), or None past the board's start."""
        if isinstance(k, bool) or not isinstance(k, int) or k < 1 or k > len(self.history):
            return None
        return self.history[-k]
