"""The progress bar of a run of sessions, where tqdm is installed."""

from __future__ import annotations

from collections.abc import Iterable


def with_progress(seeds: range) -> Iterable[int]:
    """The seeds, counted off on a bar as each session is played (tqdm is optional)."""
    try:
        from tqdm import tqdm
    except ImportError:
        return seeds
    return tqdm(seeds, desc="sessions", unit="session")
