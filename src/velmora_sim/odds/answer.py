"""One setting's answer within its time limit: the scheme's odds first, then
bold play and the best policy beside them.

The exact solve is predicted from its first peaks (prediction.py) and not
started when the prediction is over its share of the limit; one predicted
to fit is stopped if it runs past that share. Either way the scheme's
figures are then sampled, and one line says why. Bold play and the best
policy come after the scheme's figures, each within what is left of the
limit, or n/a with the reason: they never hold up or refuse the scheme's
own answer.
"""

from __future__ import annotations

from contextlib import nullcontext

from ..settings import Settings
from . import best_policy, prediction
from .budget import BOLD_PLAY_SHARE, EXACT_SHARE, Budget, OutOfTime, about, limit_text, over_limit
from .progress import Report, policy_progress
from .solve import Odds, bold_play, solve_exact

PROBE_SHARE = 0.1  # of the exact solve's time: the most its probes take


def exact_within(case: Settings, max_states: int, budget: Budget, progress: Report | None = None) -> dict:
    """The native exact solve, if it fits in `EXACT_SHARE` of the budget; else
    an incomplete result whose "reason" says why it was not started or stopped."""
    share = budget.until(EXACT_SHARE)
    if share.unlimited:
        return solve_exact(case, max_states, progress)
    probed = prediction.probe(case, max_states, min(prediction.PROBE_SECONDS, share.remaining() * PROBE_SHARE))
    if probed.prediction is None:  # solved within the probe, or a peak over the state budget
        return probed.solved
    predicted = probed.prediction
    if not share.fits(predicted.seconds):
        return {
            "complete": False,
            "states": 0,
            "held_states": 0,
            "reason": _over_share(predicted.seconds, budget.limit),
            "prediction": predicted,
        }
    solved = solve_exact(case, max_states, progress, share.expired)
    if solved.get("stopped"):
        solved["reason"] = (
            f"exact: stopped after {about(budget.elapsed())}, past its share of {limit_text(budget.limit)} limit "
            f"(about {about(predicted.seconds)} predicted); --time-limit inf waits for it"
        )
    solved["prediction"] = predicted
    return solved


def _over_share(seconds: float, limit: float) -> str:
    """Why a solve was not started: over the limit, or within it but over the exact solve's share."""
    if seconds > limit:
        return over_limit("exact", seconds, limit)
    share = f"over its share of {limit_text(limit)} limit"
    return f"exact: about {about(seconds)} of CPU, {share}; --time-limit inf waits for it"


def add_comparisons(odds: Odds, budget: Budget, show_progress: bool = False, jobs: int | None = None) -> None:
    """Bold play, then the best policy, each within what is left of `budget`
    (the best policy on `jobs` cores, None: all, with a bar on a terminal
    when `show_progress`)."""
    share = budget.until(BOLD_PLAY_SHARE)
    try:
        odds.bold_play, odds.bold_play_expected_final = bold_play(odds.case, None if share.unlimited else share.expired)
    except OutOfTime:
        odds.bold_play = odds.bold_play_expected_final = None
        odds.bold_play_reason = _out_of_time(budget)
    try:
        with policy_progress() if show_progress else nullcontext() as progress:
            odds.best = best_policy.for_case(odds.case, budget, progress, jobs)
    except best_policy.Unavailable as problem:  # even its coarsest grid beyond the memory or the time
        odds.best_reason = str(problem)


def _out_of_time(budget: Budget) -> str:
    return f"not solved within {limit_text(budget.limit)} limit; --time-limit inf waits for it"
