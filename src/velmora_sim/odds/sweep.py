"""Lists of settings: every combination, solved on all cores, each within its time limit."""

from __future__ import annotations

import itertools
import multiprocessing
import os
import signal
import time
from contextlib import nullcontext

from ..settings import Settings, settings_from
from . import answer
from .budget import DEFAULT_TIME_LIMIT, SCHEME_SHARE, Budget
from .progress import peak_progress, sampling_progress, sweep_progress
from .solve import Odds, odds_of


def combinations(settings: Settings, lists: dict[str, list]) -> list[Settings]:
    """The settings of every combination of the listed values, in the order given."""
    names = list(lists)
    return [
        settings_from({**settings.values(), **dict(zip(names, chosen, strict=True))})
        for chosen in itertools.product(*lists.values())
    ]


def varied(lists: dict[str, list]) -> list[str]:
    """The listed settings that take more than one value."""
    return [name for name, values in lists.items() if len(set(values)) > 1]


def _quiet_worker():
    signal.signal(signal.SIGINT, signal.SIG_IGN)  # the parent stops the pool on Ctrl-C


def scheme_first(job, show_progress: bool = False) -> tuple[Odds, Budget]:
    """The scheme's odds of one job, and the budget that bold play and the best
    policy then share: `job` is (case, max states, sessions, seed, time limit,
    cores for the sampled sessions and the best policy)."""
    case, max_states, sessions, seed, time_limit, cores = job
    started = time.perf_counter()
    budget = Budget(time_limit)
    with peak_progress(case) if show_progress else nullcontext() as report:
        solved = answer.exact_within(case, max_states, budget, report)
    # sampled, if at all, once the bar is gone
    with sampling_progress() if show_progress else nullcontext() as sampled:
        odds = odds_of(case, solved, sessions, seed, started, budget.until(SCHEME_SHARE), cores, sampled)
    return odds, budget


def _solve(job, show_progress: bool = False) -> Odds:
    odds, budget = scheme_first(job, show_progress)
    cores = job[-1]  # those of the sampling
    answer.add_comparisons(odds, budget, jobs=cores)
    return odds


def solve_all(
    cases: list[Settings],
    max_states: int,
    sessions: int | None,
    seed: int,
    time_limit: float = DEFAULT_TIME_LIMIT,
    cores: int | None = None,
) -> list[Odds]:
    """Solves every case, on as many processes as there are cores and cases,
    each within `time_limit` seconds; the state budget (the states held at
    once, so memory) is shared between them. A case alone plays its sampled
    sessions and solves its best policy on `cores` cores (None: all); each of
    several processes on one."""
    workers = max(1, min(os.cpu_count() or 1, len(cases)))
    sampling_cores = cores if workers == 1 else 1
    jobs = [(case, max(1, max_states // workers), sessions, seed, time_limit, sampling_cores) for case in cases]
    if len(jobs) == 1:
        return [_solve(jobs[0], show_progress=True)]  # a bar of its peaks on a terminal
    with sweep_progress(len(jobs)) as finished:  # one bar over the settings
        if workers == 1:
            return _counted(map(_solve, jobs), finished)
        return _on_pool(jobs, workers, finished)


def _on_pool(jobs: list, workers: int, finished) -> list[Odds]:
    # Fresh processes, as on Windows, where there is no fork: every start
    # method gives the same figures, and this one works everywhere.
    pool = multiprocessing.get_context("spawn").Pool(workers, initializer=_quiet_worker)
    try:
        results = _counted(pool.imap(_solve, jobs, chunksize=1), finished)  # in order, counted as they come
    except BaseException:
        pool.terminate()
        pool.join()
        raise
    pool.close()
    pool.join()
    return results


def _counted(answers, finished) -> list[Odds]:
    """The answers, each counted on the sweep's bar (if any) as it comes."""
    results = []
    for odds in answers:
        results.append(odds)
        if finished is not None:
            finished()
    return results
