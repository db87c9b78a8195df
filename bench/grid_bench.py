"""The grid of settings, answered as `velmora-play odds` answers them within
the default time limit, and the predictions of the exact solves checked
against the solves themselves.

For every setting of base unit {0.1, 0.5, 1, 2} x ladder step {0.25, 0.5, 1,
2} x balance {100, 500, 1000} x goal {10, 50, 100} x loss limit {100, 200,
500} (loss limit at most the balance), one child process answers it (the
scheme's odds and bold play, within the default limit) and reports its
method, wall time, the half-width of an estimate's 99.9% interval and its
peak resident memory. Where it was not solved exactly, a second child solves
it exactly with SECONDS of wall clock, so that the prediction can be checked
on every setting that solves within them.
"""

import json
import subprocess
import sys
from concurrent.futures import ThreadPoolExecutor

from velmora_sim.settings import Settings

GRID = [
    Settings(base_unit=base, balance=balance, goal=goal, loss_limit=loss, ladder_step=step)
    for base in (0.1, 0.5, 1, 2)
    for step in (0.25, 0.5, 1.0, 2.0)
    for balance in (100, 500, 1000)
    for goal in (10, 50, 100)
    for loss in (100, 200, 500)
    if loss <= balance
]

NUMBERS = ("base_unit", "balance", "goal", "loss_limit", "ladder_step")

# One setting's whole answer within the default limit, as the odds command
# gives it, its sessions sampled and its best policy solved on the cores
# given (a 2-core machine's two).
ANSWER = """
import json, resource, sys, time
from velmora_sim.odds import answer, sweep
from velmora_sim.odds.budget import DEFAULT_TIME_LIMIT
from velmora_sim.odds.solve import default_max_states
from velmora_sim.settings import Settings
case = Settings(**json.loads(sys.argv[1])).as_played()
wall = time.perf_counter()
odds, budget = sweep.scheme_first((case, default_max_states(), None, 0, DEFAULT_TIME_LIMIT, int(sys.argv[2])))
answer.add_comparisons(odds, budget, jobs=int(sys.argv[2]))
wall = time.perf_counter() - wall
half = None if odds.interval is None else 100 * (odds.interval[1] - odds.interval[0]) / 2
p = odds.prediction
print(json.dumps({
    "method": odds.method, "states": odds.states, "seconds": wall, "half_width": half, "reason": odds.reason,
    "predicted": None if p is None else p.states, "predicted_seconds": None if p is None else p.seconds,
    "kb": resource.getrusage(resource.RUSAGE_SELF).ru_maxrss,
}))
"""

# The exact solve alone, however long it takes.
EXACT = """
import json, sys
from velmora_sim.odds.solve import solve_exact
from velmora_sim.settings import Settings
r = solve_exact(Settings(**json.loads(sys.argv[1])), 10**8)
print(json.dumps({"complete": r["complete"], "states": r["states"]}))
"""


def _child(code: str, case: Settings, timeout: float | None = None, cores: int = 1) -> dict:
    numbers = json.dumps({name: getattr(case, name) for name in NUMBERS})
    out = subprocess.run(
        [sys.executable, "-c", code, numbers, str(cores)], capture_output=True, text=True, check=True, timeout=timeout
    )
    return json.loads(out.stdout)


def _exact_states(case: Settings, seconds: float) -> int | None:
    try:
        solved = _child(EXACT, case, seconds)
    except subprocess.TimeoutExpired:
        return None
    return solved["states"] if solved["complete"] else None


def whole_grid(seconds: float, jobs: int = 1, cores: int = 2) -> None:
    print(
        f"\nthe grid: {len(GRID)} settings, each answered within the default time limit in a child process, "
        f"its sessions sampled on {cores} cores"
    )
    answers = []
    for case in GRID:
        got = _child(ANSWER, case, cores=cores)
        answers.append(got)
        print(
            f"  {case.describe()}: {got['method']}, {got['seconds']:.2f} s, {got['kb'] / 1024:.0f} MB"
            + ("" if got["half_width"] is None else f", ±{got['half_width']:.3f} points")
            + ("" if got["predicted"] is None else f", {got['predicted']:,} states predicted"),
            flush=True,
        )
    _summary(answers)
    _predictions(answers, seconds, jobs)


def _summary(answers: list[dict]) -> None:
    exact = [got for got in answers if got["method"] == "exact"]
    slowest = max(answers, key=lambda got: got["seconds"])
    widest = max((got["half_width"] or 0 for got in answers), default=0)
    largest = max(got["kb"] for got in answers)
    print(f"  exact at the default limit: {len(exact)} of {len(answers)}; estimated: {len(answers) - len(exact)}")
    print(f"  the longest answer: {slowest['seconds']:.2f} s wall; the widest estimate: ±{widest:.3f} points")
    print(f"  the largest memory: {largest / 1024:.0f} MB peak resident")


def _predictions(answers: list[dict], seconds: float, jobs: int) -> None:
    """Predicted against found states, on the settings whose exact solve ended within `seconds`."""

    def found(pair):
        case, got = pair
        return got["states"] if got["method"] == "exact" else _exact_states(case, seconds)

    predicted = [(case, got) for case, got in zip(GRID, answers, strict=True) if got["predicted"] is not None]
    with ThreadPoolExecutor(jobs) as pool:
        actual = list(pool.map(found, predicted))
    ratios = [
        (got["predicted"] / states, case)
        for (case, got), states in zip(predicted, actual, strict=True)
        if states is not None
    ]
    within = sum(0.5 <= ratio <= 2 for ratio, _ in ratios)
    print(
        f"  predictions: {len(answers) - len(predicted)} settings solved within the probe; {len(predicted)} "
        f"predicted, of which {len(ratios)} solved exactly within {seconds:.0f} s"
    )
    if ratios:
        low, high = min(ratios, key=lambda pair: pair[0]), max(ratios, key=lambda pair: pair[0])
        print(f"  predicted / found states: {within} of {len(ratios)} within a factor of 2")
        print(f"    lowest {low[0]:.2f} ({low[1].describe()}), highest {high[0]:.2f} ({high[1].describe()})")
