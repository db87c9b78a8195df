"""Native core of velmora-play --odds: the exact odds, seeded sessions, bold play and the best policy."""

from typing import Any

def exact(settings: dict[str, Any], max_states: int, tolerance: float) -> dict[str, Any]: ...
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
