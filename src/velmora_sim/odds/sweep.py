"""Lists of settings: every combination, solved on all cores."""

from __future__ import annotations

import itertools
import multiprocessing
import os
import signal
import time
from argparse import Namespace
from contextlib import nullcontext

from ..options import LISTABLE
from . import best_policy
from .case import OddsCase
from .progress import peak_progress
from .solve import Odds, odds_of, solve_exact


def combinations(args: Namespace) -> list[Namespace]:
    """One namespace per combination of the listed values, in the order given."""
    values = [_as_list(getattr(args, name)) for name in LISTABLE]
    return [
        Namespace(**{**vars(args), **dict(zip(LISTABLE, chosen, strict=True))}) for chosen in itertools.product(*values)
    ]


def _as_list(value) -> list:
    return value if isinstance(value, list) else [value]


def varied(args: Namespace) -> list[str]:
    return [name for name in LISTABLE if isinstance(getattr(args, name), list) and len(set(getattr(args, name))) > 1]


def case_of(args: Namespace) -> OddsCase:
    ladder_step = float(args.ladder_step)  # as the session hands it to the strategy
    return OddsCase(args.base_unit, args.balance, args.goal, args.loss_limit, ladder_step, args.wait, args.currency)


def _quiet_worker():
    signal.signal(signal.SIGINT, signal.SIG_IGN)  # the parent stops the pool on Ctrl-C


def _solve(job, show_progress: bool = False) -> Odds:
    case, max_states, sessions, seed = job
    started = time.perf_counter()
    with peak_progress(case) if show_progress else nullcontext() as report:
        solved = solve_exact(case, max_states, report)
    odds = odds_of(case, solved, sessions, seed, started)  # sampled, if at all, once the bar is gone
    odds.best = best_policy.for_case(odds.case)  # the budget was checked with the settings
    return odds


def solve_all(cases: list[OddsCase], max_states: int, sessions: int, seed: int) -> list[Odds]:
    """Solves every case, on as many processes as there are cores and cases;
    the state budget (the states held at once, so memory) is shared between them."""
    workers = max(1, min(os.cpu_count() or 1, len(cases)))
    jobs = [(case, max(1, max_states // workers), sessions, seed) for case in cases]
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
