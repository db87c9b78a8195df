"""Native core of velmora-play --odds: the exact odds, seeded sessions, bold play, the scheme's tables and the
best policy."""

from collections.abc import Callable
from typing import Any

def exact(
    settings: dict[str, Any],
    max_states: int,
    tolerance: float,
    progress: Callable[[float, int], object] | None = None,
) -> dict[str, Any]: ...
def exact_by_sweeps(settings: dict[str, Any], max_states: int, tolerance: float) -> dict[str, Any]: ...
def sessions(settings: dict[str, Any], first_seed: int, count: int) -> dict[str, Any]: ...
def session(settings: dict[str, Any], seed: int) -> tuple[str, float, int, int, float]: ...
def bold_play(
    initial: int,
    goal: int,
    max_loss: int,
    even_chance_max: int,
    chips: list[int],
    tolerance: float,
    max_grid: int,
) -> dict[str, Any]: ...
def wheel(seed: int, count: int) -> list[int]: ...
def bytes_per_state() -> int: ...
def best_policy(
    initial: int,
    goal: int,
    max_loss: int,
    chips: list[int],
    maximums: list[int],
    most_regions: list[int],
) -> dict[str, Any]: ...
def plain_value_iteration(
    initial: int,
    goal: int,
    max_loss: int,
    chips: list[int],
    maximums: list[int],
    most_regions: list[int],
    tolerance: float,
) -> tuple[float, int]: ...
def best_policy_bytes_per_state() -> int: ...

# The scheme's tables and labels, as the live session and the odds core hold them.
OUTCOMES: tuple[str, ...]
LIMIT_KINDS: tuple[str, ...]
SPLITS: tuple[tuple[int, int], ...]
STRAIGHTS: tuple[int, ...]
CORNER_TOP_LEFTS: tuple[int, ...]
REGIONS_AT_STEP: dict[int, int]
GROSS_RETURN: dict[str, float]
LADDER_START: float
POCKETS: int
HISTORY_LENGTH: int
RESULT_CLASSES: list[tuple[bool, int, int, int]]

def label(settings: dict[str, Any], balance: float) -> str: ...
def trace(settings: dict[str, Any], history: list[int], latest: int, results: list[int]) -> dict[str, Any]: ...
def start_up_misses() -> list[tuple[int, float]]: ...

# The earlier results on the simulated table's board before its first round.
EARLIER_RESULTS: int
