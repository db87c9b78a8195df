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
from .budget import SCHEME_SHARE, Budget
from .progress import peak_progress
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
    policy then share: `job` is (case, max states, sessions, seed, time limit)."""
    case, max_states, sessions, seed, time_limit = job
    budget = Budget(time_limit)
    started = time.perf_counter()
    with peak_progress(case) if show_progress else nullcontext() as report:
        solved = answer.exact_within(case, max_states, budget, report)
    # sampled, if at all, once the bar is gone
    return odds_of(case, solved, sessions, seed, started, budget.until(SCHEME_SHARE)), budget


def _solve(job, show_progress: bool = False) -> Odds:
    odds, budget = scheme_first(job, show_progress)
    answer.add_comparisons(odds, budget)
    return odds


def solve_all(cases: list[Settings], max_states: int, sessions: int, seed: int, time_limit: float) -> list[Odds]:
    """Solves every case, on as many processes as there are cores and cases,
    each within `time_limit` seconds; the state budget (the states held at
    once, so memory) is shared between them."""
    workers = max(1, min(os.cpu_count() or 1, len(cases)))
    jobs = [(case, max(1, max_states // workers), sessions, seed, time_limit) for case in cases]
    if workers == 1:
        return [_solve(job, show_progress=True) for job in jobs]  # a bar on a terminal, one solve at a time
    # Fresh processes, as on Windows, where there is no fork: every start
    # method gives the same figures, and this one works everywhere.
    pool = multiprocessing.get_context("spawn").Pool(workers, initializer=_quiet_worker)
    try:
        results = pool.map(_solve, jobs, chunksize=1)
    except BaseException:
        pool.terminate()
        pool.join()
        raise
    pool.close()
    pool.join()
    return results
