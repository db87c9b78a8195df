"""An estimate of the odds: seeded sessions of the native core on every core.

Session k plays seed `seed + k - 1`, so `velmora-play --seed` replays any of
them. Unless the player gives the number of sessions, they are played in
batches, each continuing the seeds of the last (and its totals: n sessions
in batches add up exactly as n at once), until the 99.9% interval of P(Won)
is narrower than +-0.05 points or the time budget is spent; the native core
asks now and then whether to stop, so a batch ends within the time too.
"""

from __future__ import annotations

import math
from collections.abc import Callable
from dataclasses import dataclass

from .. import _odds
from ..session_statistics import wilson_interval, z_score
from ..settings import MAX_COUNT, Settings
from .budget import Budget, cores

SAMPLED_CONFIDENCE = 0.999  # the interval given for a sampled P(Won)
WANTED_HALF_WIDTH = 0.0005  # of P(Won): +-0.05 points
# About 11 million sessions give the half-width at any P(Won); the ceiling
# only guards against a budget of no limit and a figure that will not settle.
MOST_SESSIONS = 50_000_000
# The first batch is played whole even when no time is left: an estimate needs sessions.
FIRST_BATCH = 64 * _odds.BLOCK_SESSIONS

# progress(sessions played, share of the work done, from 0 to 1)
Progress = Callable[[int, float], None]


@dataclass(frozen=True)
class Sampled:
    """The totals of sessions 1..n (the native core's dict), and why sampling stopped:
    "sessions" (as many as asked), "interval" (narrow enough), "time" or "ceiling"."""

    totals: dict
    stopped: str

    @property
    def sessions(self) -> int:
        return self.totals["sessions"]

    @property
    def won(self) -> int:
        return int(self.totals["outcomes"]["Won"])

    @property
    def interval(self) -> tuple[float, float]:
        """The 99.9% interval of P(Won)."""
        return wilson_interval(self.won, self.sessions, SAMPLED_CONFIDENCE)

    @property
    def half_width(self) -> float:
        low, high = self.interval
        return (high - low) / 2


def sample(
    case: Settings,
    seed: int,
    budget: Budget,
    jobs: int | None = None,
    sessions: int | None = None,
    progress: Progress | None = None,
) -> Sampled:
    """Sessions of `case` from `seed` on `jobs` threads (None: every core):
    `sessions` of them when given, whatever the budget; else as many as the
    interval of P(Won) needs and the budget allows."""
    jobs = cores() if jobs is None else jobs
    report = progress or _no_progress
    if sessions is not None:
        return _exactly(case, seed, jobs, sessions, report)
    return _within(case, seed, budget, jobs, report)


def _no_progress(done: int, fraction: float) -> None:
    pass


def _exactly(case: Settings, seed: int, jobs: int, sessions: int, report: Progress) -> Sampled:
    def stop(done: int) -> bool:
        report(done, done / sessions)
        return False

    totals = _odds.sessions(case.native(), seed, sessions, jobs, stop)
    report(totals["sessions"], 1.0)
    return Sampled(totals, "sessions")


def _within(case: Settings, seed: int, budget: Budget, jobs: int, report: Progress) -> Sampled:
    settings = case.native()
    most = min(MOST_SESSIONS, MAX_COUNT - seed + 1)  # no seed past the largest
    totals = None
    played = 0
    while True:
        batch = min(_next_batch(totals), most - played)
        least = FIRST_BATCH if totals is None else 0
        stop = _stopper(budget, played, least, batch, report)
        totals = _odds.sessions(settings, seed + played, batch, jobs, stop, totals)
        played = totals["sessions"]
        sampled = Sampled(totals, "interval")
        report(played, _fraction(budget, played, _needed(sampled)))
        if sampled.half_width < WANTED_HALF_WIDTH:
            return sampled
        if budget.expired():
            return Sampled(totals, "time")
        if played >= most:
            return Sampled(totals, "ceiling")


def _stopper(budget: Budget, before: int, least: int, batch: int, report: Progress) -> Callable[[int], bool]:
    """The native core's stop(done) for one batch: true once the budget is spent and `least` are played."""

    def stop(done: int) -> bool:
        report(before + done, _fraction(budget, before + done, before + batch))
        return done >= least and budget.expired()

    return stop


def _needed(sampled: Sampled) -> int:
    """The sessions whose interval would have the wanted half-width, at the P(Won) seen so far."""
    p = sampled.won / sampled.sessions
    z = z_score(SAMPLED_CONFIDENCE)
    return math.ceil(z * z * p * (1 - p) / WANTED_HALF_WIDTH**2)


def _next_batch(totals: dict | None) -> int:
    """The sessions of the next batch: a little more than the interval still needs, at most as many as were
    played (the figure that decides it is still settling), in whole blocks so the next batch continues on a
    block."""
    if totals is None:
        return FIRST_BATCH
    played = totals["sessions"]
    wanted = math.ceil(1.1 * _needed(Sampled(totals, "interval"))) - played
    batch = max(FIRST_BATCH, min(wanted, played))
    block = _odds.BLOCK_SESSIONS
    return -(-batch // block) * block


def _fraction(budget: Budget, played: int, goal: int) -> float:
    """How far sampling has come: by the sessions towards `goal`, or by the time, whichever is further."""
    by_sessions = played / goal if goal > 0 else 1.0
    by_time = 0.0 if budget.unlimited or budget.limit <= 0 else budget.elapsed() / budget.limit
    return min(1.0, max(by_sessions, by_time))
