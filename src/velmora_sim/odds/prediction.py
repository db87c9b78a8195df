"""How much work an exact solve will be, told cheaply before it is started.

The solver takes the peaks (the highest balance so far) one at a time, from
the starting balance up to the goal. A peak's states are the sessions that
wander between the loss limit's floor and that peak, so a peak d above the
start has about the states of the first peak of a session that starts at
the peak itself, with the same floor and target (its balance d higher, its
goal and loss limit moved by d). So:

    peaks  = how many the first peaks of the solve itself say there are a
             unit of the way (else one per cent, or per whole stake step)
    f(d)   = the states of the first peaks of the session started at d, for
             d = 0, half the goal and the last peak below it
    states = peaks x the mean of f over the way (Simpson's rule)
    time   = states x the seconds a state took in these probes

Each probe is the native solve itself, stopped after its first peaks or at
`PROBE_STATES` states. A solve that ends within the first probe needs no
prediction: that probe's result is the answer.
"""

from __future__ import annotations

from dataclasses import dataclass

from ..settings import Settings
from . import budget

PROBE_STATES = 250_000  # states the solve's own probe finds before it stops, about 0.1 s of work
PEAK_STATES = 1_000_000  # the most states of one peak a probe of a later peak searches
PROBE_SECONDS = 0.5  # the most all the probes take together
SECOND_PEAK = 3  # a peak's count is read between the starts of the second peak and the third


@dataclass(frozen=True)
class Prediction:
    states: int  # states the whole solve finds
    peaks: int  # peaks it solves
    seconds: float  # of CPU, at the probes' pace


@dataclass(frozen=True)
class Probe:
    """What the probes found: the whole solve when it ended within the first, else the prediction."""

    solved: dict  # the native result of the solve's own probe
    prediction: Prediction | None  # None when the solve ended within its probe


class _Enough(Exception):
    """Raised from a probe's progress report: it has seen the peaks it needs."""


@dataclass
class _Run:
    """One probe: (peak, states found) as each peak began, and what it stopped at."""

    seen: list
    found: int = 0
    seconds: float = 0.0
    solved: dict | None = None


def probe(case: Settings, max_states: int, seconds: float = PROBE_SECONDS) -> Probe:
    """Predicts the exact solve of `case` from probes taking at most `seconds`
    in all (on the budget's clock), or solves it when it is that small."""
    deadline = budget.now() + seconds
    own = _run(case.native(), max_states, lambda run: run.found >= PROBE_STATES, deadline)
    if not own.solved.get("stopped"):
        return Probe(own.solved, None)  # complete, or a peak over the state budget
    peaks = _peaks(case, own.seen)
    goal, last = case.cents(case.goal), case.cents(case.goal) * (peaks - 1) // max(peaks, 1)
    later = [_run(_started_above(case, rise), PEAK_STATES, None, deadline) for rise in (goal // 2, last)]
    runs = [own, *later]
    states = round(peaks * simpson(_along_the_way(runs)))
    found = sum(run.found for run in runs)
    pace = sum(run.seconds for run in runs) / max(found, 1)
    states = max(states, own.found)
    return Probe(own.solved, Prediction(states, peaks, states * pace))


def simpson(values: list[float]) -> float:
    """The mean over the way of a function known at its start, middle and end."""
    start, middle, end = values
    return (start + 4 * middle + end) / 6


def _along_the_way(runs: list[_Run]) -> list[int]:
    """The states of a peak at each probe's place along the way. A probe cut
    short gives only a lower bound; large peaks grow along the way (their
    sessions wander between the floor and a higher peak), so the peak
    before it is a bound too."""
    counts: list[int] = []
    for run in runs:
        count, whole = peak_states(run)
        counts.append(count if whole or not counts else max(count, counts[-1]))
    return counts


def peak_states(run: _Run) -> tuple[int, bool]:
    """The states of one peak, as a probe saw them, and whether it saw the
    whole peak: its second peak when it reached the third (or the first when
    the solve ended there), else what it found of one."""
    if len(run.seen) >= SECOND_PEAK:
        return run.seen[SECOND_PEAK - 1][1] - run.seen[SECOND_PEAK - 2][1], True
    complete = run.solved is not None and run.solved["complete"]
    if len(run.seen) == SECOND_PEAK - 1:
        return run.found - run.seen[-1][1], complete
    return run.found, complete


def _peaks(case: Settings, seen: list) -> int:
    """The peaks up to the goal: as many a unit of the way as the solve's
    first peaks show, or, when it had not left its first, one per whole step
    of base unit x ladder step (else one a cent)."""
    initial, goal = round(case.balance, 2), round(case.goal, 2)
    ahead = [peak - initial for peak, _ in seen if peak > initial]
    if ahead and goal > 0:
        return max(len(seen), round(len(ahead) * goal / ahead[-1]))
    step = round(case.base_unit * case.ladder_step * 100, 6)
    spacing = int(step) if step >= 1 and step == int(step) else 1
    return max(1, case.cents(case.goal) // spacing)


def _started_above(case: Settings, rise_cents: int) -> dict:
    """The native settings of a session started `rise_cents` above `case`'s,
    with the same floor and target."""
    rise = rise_cents / 100
    settings = case.native()
    settings["initial_balance"] += rise
    settings["goal"] -= rise
    settings["max_loss"] += rise
    return settings


def _run(settings: dict, max_states: int, enough, deadline: float) -> _Run:
    """The native solve of `settings` until `enough(run)` holds (asked every few
    milliseconds) or, without it, until its third peak begins; or until the
    deadline passes."""
    from .solve import TOLERANCE, native

    run = _Run([])
    started = budget.now()

    def report(peak: float, states: int) -> None:
        run.seen.append((peak, states))
        run.found = states
        if enough is None and len(run.seen) >= SECOND_PEAK:
            raise _Enough

    def stop() -> bool:
        return (enough is not None and enough(run)) or budget.now() >= deadline

    try:
        run.solved = native().exact(settings, max_states, TOLERANCE, report, stop)
        run.found = run.solved["states"]
    except _Enough:
        pass
    except ValueError:  # amounts beyond the state keys
        run.solved = {"complete": False, "stopped": False, "states": 0, "held_states": 0}
    run.seconds = budget.now() - started
    return run
