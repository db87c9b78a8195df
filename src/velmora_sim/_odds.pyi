"""The simulator's native core: the Velmora scheme's exact odds and its seeded sessions on the simulated wheel,
bold play, the best policy at the table, and the scheme's tables and labels that the simulator reads."""

from collections.abc import Callable
from typing import Any

def exact(
    settings: dict[str, Any],
    max_states: int,
    tolerance: float,
    progress: Callable[[float, int], object] | None = None,
) -> dict[str, Any]: ...
def sessions(
    settings: dict[str, Any],
    first_seed: int,
    count: int,
    jobs: int = 1,
    stop: Callable[[int], object] | None = None,
    so_far: dict[str, Any] | None = None,
) -> dict[str, Any]: ...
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
    poll: Callable[[int], object] | None = None,
    most_iterations: int = -1,
    jobs: int = 1,
) -> dict[str, Any]: ...
def best_policy_size(
    initial: int,
    goal: int,
    max_loss: int,
    chips: list[int],
    maximums: list[int],
    most_regions: list[int],
) -> dict[str, Any]: ...
def best_policy_bytes_per_state() -> int: ...

# The wheel's first draws, on the simulated table's board before a session arrives.
EARLIER_RESULTS: int
# sessions() totals its sessions in blocks of this many: a stopped run ends on a block.
BLOCK_SESSIONS: int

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

def label(settings: dict[str, Any], balance: float) -> str: ...
def trace(settings: dict[str, Any], history: list[int], latest: int, results: list[int]) -> dict[str, Any]: ...
def start_up_misses() -> list[tuple[int, float]]: ...
