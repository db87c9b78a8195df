"""Benchmark of velmora-play --odds: the exact solver and the native Monte
Carlo against sampling with whole sessions on the simulated table, the
exact solver's growth with the states, and the best policy. The native
Monte Carlo runs on one core, two and all of them, on the defaults and on a
setting too large to solve.

    .venv/bin/python bench/run_odds_bench.py [--quick] [--grid SECONDS [--grid-jobs N]]

Everything is measured in this one run. The sampling baseline plays a few
hundred end-to-end sessions (the strategy module on the simulated table, as
`velmora-play --sessions N` does) and scales their time to 20,000 sessions;
the report says so. Times are wall clock and CPU time of this process (on a
shared machine the CPU time is the fairer figure); the memory of the large
solve is the peak resident size of a child process that does only that.
"""

import argparse
import json
import math
import os
import resource
import statistics
import subprocess
import sys
import time
from functools import partial

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

from velmora_sim import _odds  # noqa: E402
from velmora_sim.many import play_many  # noqa: E402
from velmora_sim.odds.budget import cores  # noqa: E402
from velmora_sim.odds.prediction import probe  # noqa: E402
from velmora_sim.odds.solve import TOLERANCE, exact_or_sampled  # noqa: E402
from velmora_sim.settings import Settings  # noqa: E402

# Outside pytest the plain-Python references at the root are found here.
sys.path.insert(0, ROOT)
from references.scheme_reference import enumerate_sessions  # noqa: E402

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from grid_bench import whole_grid  # noqa: E402

DEFAULTS = Settings(balance=500, goal=50, loss_limit=200)
LARGE = Settings(balance=1000, goal=100, loss_limit=500, ladder_step=0.5)
SAMPLING_RUN = 20_000


def timed(function, repeats):
    walls, cpus = [], []
    for _ in range(repeats):
        wall, cpu = time.perf_counter(), time.process_time()
        result = function()
        walls.append(time.perf_counter() - wall)
        cpus.append(time.process_time() - cpu)
    return statistics.median(walls), statistics.median(cpus), result


def large_solve_in_child():
    code = (
        "import resource, time\n"
        "from velmora_sim import _odds\n"
        "from velmora_sim.settings import Settings\n"
        f"case = Settings(**{LARGE.values()})\n"
        "before = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss\n"
        "wall, cpu = time.perf_counter(), time.process_time()\n"
        f"r = _odds.exact(case.native(), 10**8, {TOLERANCE})\n"
        "print(time.perf_counter() - wall, time.process_time() - cpu, r['states'], r['outcomes']['Won'],\n"
        "      resource.getrusage(resource.RUSAGE_SELF).ru_maxrss, before)\n"
    )
    out = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True, check=True).stdout.split()
    wall, cpu, states, won, peak_kb, before_kb = out
    return float(wall), float(cpu), int(states), float(won), int(peak_kb), int(before_kb)


# The best policy: three sizes of the balance grid (states = (goal + loss) / 0.10 + 1).
POLICY_SIZES = [
    Settings(balance=500, goal=50, loss_limit=200),
    Settings(balance=1000, goal=100, loss_limit=500),
    Settings(balance=2000, goal=200, loss_limit=1000),
]
POLICY_GOALS_CPU = {2_501: 1.0, 6_001: 5.0}  # seconds of CPU the solve must stay under


def best_policy_in_child(case, jobs: int = 1):
    """Wall and CPU time of one solve in a fresh process, its sweeps on `jobs` threads, and the bytes of its arrays."""
    code = (
        "import time\n"
        "from velmora_sim import _odds\n"
        "from velmora_sim.chips import CURRENCIES\n"
        "eur = CURRENCIES['EUR']\n"
        f"amounts = ({case.balance * 100}, {case.goal * 100}, {case.loss_limit * 100}, list(eur.chip_cents), "
        "list(eur.limit_cents))\n"
        "wall, cpu = time.perf_counter(), time.process_time()\n"
        + f"r = _odds.best_policy(*amounts, [36, 18, 12, 6, 6, 2, 1], jobs={jobs}); won, size = r['won'], r['bytes']\n"
        + "print(time.perf_counter() - wall, time.process_time() - cpu, won, size)\n"
    )
    out = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True, check=True).stdout.split()
    wall, cpu, won, solver_bytes = out
    return float(wall), float(cpu), float(won), int(solver_bytes)


def predicted_policy_seconds(case) -> float:
    """What the time budget predicts for the solve on the chips' grid, to hold beside its CPU time."""
    from velmora_sim.odds import policy_grid
    from velmora_sim.odds.best_policy import MOST_REGIONS

    return policy_grid.predicted_seconds(case, policy_grid.fine_step(case.currency), MOST_REGIONS)


def best_policy_section():
    print("\nbest policy (equal stakes on disjoint regions of one kind), each solve in a fresh process:")
    previous = None
    for case in POLICY_SIZES:
        states = round((case.goal + case.loss_limit) * 10) + 1
        wall, cpu, won, solver_bytes = best_policy_in_child(case)
        threaded = {jobs: best_policy_in_child(case, jobs) for jobs in sorted({2, cores()})}
        goal = POLICY_GOALS_CPU.get(states)
        verdict = "" if goal is None else f" ({'under' if cpu < goal else 'OVER'} the {goal:.0f} s goal)"
        growth = ""
        if previous is not None:
            growth = f"; time grows as states^{math.log(cpu / previous[1]) / math.log(states / previous[0]):.2f}"
        print(
            f"  balance {case.balance}, goal {case.goal}, loss {case.loss_limit}: {states:,} states, "
            f"P(goal) {won:.9f}: {wall:.3f} s wall, {cpu:.3f} s CPU{verdict}; "
            f"arrays {solver_bytes / 1024:.0f} KB ({solver_bytes / states:.0f} bytes a state){growth}; "
            f"predicted {predicted_policy_seconds(case):.3f} s"
        )
        for jobs, (jobs_wall, _, jobs_won, _) in threaded.items():
            same = "the same P(goal)" if jobs_won == won else f"P(goal) {jobs_won!r}: NOT THE SAME"
            print(f"    on {jobs} cores: {jobs_wall:.3f} s wall, {wall / jobs_wall:.2f} times as fast; {same}")
        previous = (states, cpu)


# One exact solve in a child process, for its own peak memory: (CPU seconds, result, peak resident KB,
# resident KB before the solve).
CHILD_SOLVE = """
import json, resource, sys, time
from velmora_sim import _odds
from velmora_sim.settings import Settings
from velmora_sim.odds.solve import TOLERANCE
numbers, max_states = json.loads(sys.argv[1]), int(sys.argv[2])
case = Settings(**dict(zip(('base_unit', 'balance', 'goal', 'loss_limit', 'ladder_step'), numbers)))
before = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss
cpu = time.process_time()
r = _odds.exact(case.native(), max_states, TOLERANCE)
cpu = time.process_time() - cpu
r.pop("final_balances", None)
print(json.dumps([cpu, r, resource.getrusage(resource.RUSAGE_SELF).ru_maxrss, before]))
"""

REFERENCE_MAX_STATES = 10**8


def solve_in_child(case, max_states=REFERENCE_MAX_STATES, timeout=None):
    numbers = [case.base_unit, case.balance, case.goal, case.loss_limit, case.ladder_step]
    command = [sys.executable, "-c", CHILD_SOLVE, json.dumps(numbers), str(max_states)]
    out = subprocess.run(command, capture_output=True, text=True, check=True, timeout=timeout).stdout
    cpu, result, peak_kb, before_kb = json.loads(out)
    return cpu, result, peak_kb, before_kb


def predicted(case) -> str:
    """The prediction the odds command makes before it starts the solve."""
    probed = probe(case, REFERENCE_MAX_STATES)
    if probed.prediction is None:
        return "solved within the probe"
    return f"{probed.prediction.states:,}, {probed.prediction.seconds:.2f}"


def peak_by_peak(quick: bool, grid_seconds: float | None, grid_jobs: int = 1):
    """The exact solver, which holds one peak at a time, on the defaults (beside the plain-Python chain of the
    tests) and on growing numbers of states."""
    print("\n-- exact odds one peak at a time")
    repeats = 11 if quick else 41
    _, new_cpu, new = timed(lambda: _odds.exact(DEFAULTS.native(), 10**6, TOLERANCE), repeats)
    cpu = time.process_time()
    enumerate_sessions(1, 500, 50, 200, 1.0)
    chain_cpu = time.process_time() - cpu
    print(
        f"defaults ({new['states']:,} states): {1000 * new_cpu:.3f} ms CPU; "
        f"the plain-Python chain of the tests {1000 * chain_cpu:.0f} ms CPU"
    )
    sizes = [
        Settings(balance=1000, goal=100, loss_limit=500, ladder_step=2.0),
        Settings(balance=1000, goal=100, loss_limit=500),
        Settings(balance=1000, goal=100, loss_limit=500, ladder_step=0.5),
        Settings(balance=1000, goal=100, loss_limit=500, ladder_step=0.25),
    ]
    print("growth with the states (base 1, balance 1000, goal 100, loss 500; child processes, CPU time):")
    print(f"  {'step':>5} {'states':>12} {'held':>9} {'CPU s':>7} {'MB above':>9}   predicted (states, CPU s)")
    for case in sizes:
        cpu, r, peak_kb, before_kb = solve_in_child(case)
        print(
            f"  {case.ladder_step:>5} {r['states']:>12,} {r['held_states']:>9,} {cpu:>7.2f} "
            f"{(peak_kb - before_kb) / 1024:>9.0f}   {predicted(case)}"
        )
    if grid_seconds:
        whole_grid(grid_seconds, grid_jobs)


# The sampled settings of the Monte Carlo's section: the defaults, and a setting whose exact solve takes days.
MONTE_CARLO_CASES = [
    DEFAULTS,
    Settings(base_unit=0.1, balance=1000, goal=100, loss_limit=500, ladder_step=0.25),
]


def monte_carlo_on_cores(sessions: int):
    """Sessions a second (wall clock) on one core, two and all of them, the same sessions each time, with the
    speed-up against one core in this run; the totals must be the same on every number of cores."""
    every = cores()
    counts = sorted({1, min(2, every), every})
    print(f"  the same {sessions:,} sessions on 1, 2 and all {every} cores (wall clock, median of 3):")
    for case in MONTE_CARLO_CASES:
        runs = [timed(partial(_odds.sessions, case.native(), 0, sessions, jobs), 3) for jobs in counts]
        one_core, _, first = runs[0]
        figures = [
            f"{jobs} {'core' if jobs == 1 else 'cores'} {sessions / wall:,.0f}/s ({one_core / wall:.2f}x)"
            + ("" if totals == first else " TOTALS DIFFER FROM ONE CORE'S")
            for jobs, (wall, _, totals) in zip(counts, runs, strict=True)
        ]
        print(f"  {case.describe()}:\n    " + "; ".join(figures))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--quick", action="store_true", help="fewer repeats and sessions")
    parser.add_argument("--best-policy", action="store_true", help="only the best policy's section")
    parser.add_argument(
        "--grid",
        type=float,
        metavar="SECONDS",
        help="also answer the whole grid within the default time limit, and check the predictions of its exact "
        "solves on those that end within SECONDS",
    )
    parser.add_argument("--grid-jobs", type=int, default=1, metavar="N", help="exact solves of the grid run at once")
    parser.add_argument("--peaks-only", action="store_true", help="only the one-peak-at-a-time section")
    options = parser.parse_args()
    quick = options.quick
    if options.best_policy:
        best_policy_section()
        return
    if options.peaks_only:
        peak_by_peak(quick, options.grid, options.grid_jobs)
        return
    sampled = 60 if quick else 300
    native_sessions = 50_000 if quick else 200_000

    print(
        f"resident before: {resource.getrusage(resource.RUSAGE_SELF).ru_maxrss / 1024:.0f} MB; cores: {os.cpu_count()}"
    )

    # 1. The defaults, exact (solver alone, and with bold play and the report's figures).
    solver_wall, solver_cpu, solved = timed(lambda: _odds.exact(DEFAULTS.native(), 10**6, TOLERANCE), 41)
    full_wall, full_cpu, odds = timed(lambda: exact_or_sampled(DEFAULTS, 10**6), 21)
    print(f"\ndefaults: {solved['states']:,} states, P(Won) {odds.won:.9f}, bold play {odds.bold_play:.9f}")
    print(f"  exact solve: {1000 * solver_wall:22.2f} ms wall, {1000 * solver_cpu:7.2f} ms CPU (median of 41)")
    print(
        f"  with bold play and ceiling: {1000 * full_wall:7.2f} ms wall, {1000 * full_cpu:7.2f} ms CPU (median of 21)"
    )

    # 2. The sampling baseline: end-to-end sessions, scaled to 20,000.
    settings = Settings(seed=1)
    wall, cpu = time.perf_counter(), time.process_time()
    play_many(settings, sampled, progress=iter)
    per_session_wall = (time.perf_counter() - wall) / sampled
    per_session_cpu = (time.process_time() - cpu) / sampled
    run_wall, run_cpu = per_session_wall * SAMPLING_RUN, per_session_cpu * SAMPLING_RUN
    print(
        f"\nend-to-end sessions: {1 / per_session_wall:.0f} a second wall, "
        f"{1 / per_session_cpu:.0f} CPU ({sampled} played)"
    )
    print(f"  a {SAMPLING_RUN:,}-session sampling run, estimated from them: {run_wall:.1f} s wall, {run_cpu:.1f} s CPU")
    print(
        f"  exact solve of the defaults is {run_wall / full_wall:,.0f}x faster (wall), {run_cpu / full_cpu:,.0f}x (CPU)"
    )

    # 3. The large case, in a child process for its memory.
    wall, cpu, states, won, peak_kb, before_kb = large_solve_in_child()
    print(f"\nbase 1, balance 1000, goal 100, loss 500, step 0.5: {states:,} states, P(Won) {won:.9f}")
    print(
        f"  exact solve: {wall:.2f} s wall, {cpu:.2f} s CPU; peak resident {peak_kb / 1024:.0f} MB "
        f"({(peak_kb - before_kb) / 1024:.0f} MB above the interpreter with the module loaded)"
    )

    # 4. The native Monte Carlo, a new seed per session: one core, two, all of them.
    mc_wall, mc_cpu, totals = timed(lambda: _odds.sessions(DEFAULTS.native(), 0, native_sessions), 3)
    rate_wall, rate_cpu = native_sessions / mc_wall, native_sessions / mc_cpu
    print(
        f"\nnative Monte Carlo: {rate_wall:,.0f} sessions a second wall, {rate_cpu:,.0f} CPU "
        f"({native_sessions:,} sessions, median of 3; P(Won) {totals['outcomes']['Won'] / native_sessions:.4f})"
    )
    print(
        f"  {rate_wall * per_session_wall:,.0f}x the end-to-end sessions (wall), "
        f"{rate_cpu * per_session_cpu:,.0f}x (CPU)"
    )
    monte_carlo_on_cores(native_sessions)

    # 5. The exact solver's growth with the states.
    peak_by_peak(quick, options.grid, options.grid_jobs)

    # 6. The best policy.
    best_policy_section()


if __name__ == "__main__":
    main()
