"""The odds of one setting: exact when the state budget and the time allow, else sampled.

The exact figures come from the native absorbing-chain solver, which holds
the states of one peak at a time; when a peak has more states than the
budget, or the solve would take longer than its time, the native Monte Carlo
plays seeded sessions instead and the result carries a 99.9% interval. The
fair-game ceiling is computed beside it; bold play (here or, within the time
limit, in answer.py) once the scheme's figures are known.

A state is what a session's future depends on before a spin: its balance,
its peak (the highest balance so far), its step and its ladder; a session
that a spin ended is the state of its final balance alone.
"""

from __future__ import annotations

import math
import time
from dataclasses import dataclass, field
from typing import TYPE_CHECKING

from .. import _odds
from ..machine import physical_memory
from ..session_statistics import spread_from_sums
from ..settings import MISS, Settings, mean_spins_to_wait
from .budget import DEFAULT_TIME_LIMIT, Budget
from .sampling import sample

if TYPE_CHECKING:
    from collections.abc import Callable

    from .best_policy import BestPolicy
    from .prediction import Prediction
    from .progress import Report
    from .sampling import Progress as Sampling
    from .sampling import Sampled

# Share of the probability entering states with cycles that may be left in
# them when their solve stops; the figures are good to far below 1e-12.
TOLERANCE = 1e-16
BOLD_PLAY_TOLERANCE = 1e-15
BOLD_PLAY_MAX_GRID = 200_000  # balances bold play reaches from the start: a few dozen for round amounts
MEMORY_BUDGET = 1024**3  # for the states held at once, shared by the processes of a sweep
CHART_SESSIONS = 20_000  # the sampled sessions replayed for an estimate's chart


def native():
    return _odds


def states_in(memory: int) -> int:
    """The most states held at once that fit in `memory` bytes, with room for
    the vectors' growth while a peak's states are found."""
    return memory // (2 * native().bytes_per_state())


def default_max_states() -> int:
    return states_in(MEMORY_BUDGET)


def max_states_problem(max_states: int) -> str | None:
    """Why a --max-states of at least 1 cannot be used, or None."""
    memory = physical_memory()
    if max_states > states_in(memory):
        return (
            f"--max-states {max_states} needs more memory than this machine has ({memory / 1024**3:.1f} GB hold "
            f"{states_in(memory):,} states at once)"
        )
    return None


@dataclass
class Odds:
    case: Settings
    method: str  # "exact" or "monte carlo"
    outcomes: dict  # label -> probability
    expected_final_balance: float
    expected_wagered: float
    expected_spins: float
    expected_rounds: float
    states: int  # states found: all of them when exact
    seconds: float
    ceiling: float
    bold_play: float | None
    bold_play_expected_final: float | None
    final_balances: list = field(default_factory=list)  # (balance, probability), exact only
    sessions: int = 0  # monte carlo only
    interval: tuple | None = None  # 99.9% interval of P(Won), monte carlo only
    unresolved: float = 0.0
    best: BestPolicy | None = None  # the best policy at the same table, when it was asked for
    held_states: int = 0  # the most states the exact solver held at once
    final_balance_sd: float | None = None  # monte carlo only
    reason: str = ""  # why an estimate was sampled, when it was for lack of time
    prediction: Prediction | None = None  # the exact solve's predicted work, when it was predicted
    bold_play_reason: str = ""  # why bold play is n/a, when it is
    best_reason: str = ""  # why the best policy is n/a, when it is

    @property
    def unaccounted(self) -> float:
        """Probability that no outcome received: 1 - the sum of the outcomes."""
        return 1.0 - math.fsum(self.outcomes.values())

    @property
    def won(self) -> float:
        return self.outcomes["Won"]

    @property
    def expected_loss(self) -> float:
        return round(self.case.balance, 2) - self.expected_final_balance

    @property
    def bold_play_expected_loss(self) -> float | None:
        if self.bold_play_expected_final is None:
            return None
        return round(self.case.balance, 2) - self.bold_play_expected_final


def ceiling(case: Settings) -> float:
    """No scheme reaches +goal before -loss limit more often on a wheel that
    favours the house (optional stopping: E[final] <= initial)."""
    goal, loss = round(case.goal, 2), round(case.loss_limit, 2)
    return loss / (goal + loss)


def bold_play(case: Settings, stop: Callable[[], bool] | None = None) -> tuple[float | None, float | None]:
    """P(goal) and expected final balance of bold play on one even-money bet;
    raises OutOfTime when `stop()` (asked every few milliseconds) turned true."""
    from .budget import OutOfTime

    result = native().bold_play(
        case.cents(case.balance),
        case.cents(case.goal),
        case.cents(case.loss_limit),
        case.even_chance_max_cents,
        case.chip_cents,
        BOLD_PLAY_TOLERANCE,
        BOLD_PLAY_MAX_GRID,
        stop,
    )
    if result["stopped"]:
        raise OutOfTime("bold play")
    if not result["solved"]:
        return None, None
    return result["won"], result["expected_final_cents"] / 100


def waiting_rounds(wait: int) -> tuple[list[float], float]:
    """Expected rounds until `wait` misses in a row, from k misses already
    seen (k = 0 .. wait - 1), and the same from the start-up history (its
    misses as the session counts them, over random results)."""
    q, p = MISS, 1 - MISS
    fresh = mean_spins_to_wait(wait)
    from_k = [fresh]
    for _ in range(1, wait):  # E[k+1] = (E[k] - 1 - p E[0]) / q
        from_k.append((from_k[-1] - 1 - p * fresh) / q)
    at_start = sum(share * (from_k[k] if k < wait else 0.0) for k, share in native().start_up_misses())
    return from_k, at_start


def exact_or_sampled(
    case: Settings,
    max_states: int,
    sessions: int | None = None,
    seed: int = 0,
    budget: Budget | None = None,
) -> Odds:
    """The exact odds, however long they take, or sampled ones when a peak has
    more states than `max_states` (`sessions` of them, or, when None, as many as
    `budget` allows: the default time limit when None); bold play beside them."""
    started = time.perf_counter()
    budget = Budget(DEFAULT_TIME_LIMIT) if budget is None else budget
    odds = odds_of(case, solve_exact(case, max_states), sessions, seed, started, budget)
    odds.bold_play, odds.bold_play_expected_final = bold_play(case)
    return odds


def solve_exact(
    case: Settings, max_states: int, progress: Report | None = None, stop: Callable[[], bool] | None = None
) -> dict:
    """The native exact solve; incomplete when a peak has more states than
    `max_states`, or stopped (incomplete, "stopped" true) when `stop()`, asked
    every few milliseconds, turned true. `progress(peak, states)` is called as
    each peak's solve begins."""
    try:
        return native().exact(case.native(), max_states, TOLERANCE, progress, stop)
    except ValueError:  # balances too far apart for the state keys (amounts of many millions)
        return {"complete": False, "stopped": False, "states": 0, "held_states": 0}


def odds_of(
    case: Settings,
    solved: dict,
    sessions: int | None,
    seed: int,
    started: float,
    budget: Budget | None = None,
    jobs: int | None = None,
    progress: Sampling | None = None,
) -> Odds:
    """The scheme's odds of an exact solve, or sampled ones where it did not
    complete (`sessions` of them, or as many as `budget` allows, on `jobs`
    cores: all when None); `started` is when the solve began, for the time it
    took. Bold play is left to be solved after them."""
    odds = _sampled_or_exact(case, solved, sessions, seed, started, budget, jobs, progress)
    odds.prediction = solved.get("prediction")
    return odds


def _sampled_or_exact(
    case: Settings,
    solved: dict,
    sessions: int | None,
    seed: int,
    started: float,
    budget: Budget | None,
    jobs: int | None,
    progress: Sampling | None,
) -> Odds:
    if not solved["complete"]:
        budget = Budget(DEFAULT_TIME_LIMIT) if budget is None else budget
        drawn = sample(case, seed, budget, jobs, sessions, progress)
        odds = _sampled(case, drawn, started, solved["states"], solved["held_states"])
        odds.reason = solved.get("reason", "")
        return odds
    rounds = solved["expected_spins"]
    if case.wait > 0 and not solved["first_pass_stops_at_limit"]:
        from_k, at_start = waiting_rounds(case.wait)
        rounds += at_start + from_k[0] * solved["expected_resets"]
    seconds = time.perf_counter() - started
    return Odds(
        case=case,
        method="exact",
        outcomes=dict(solved["outcomes"]),
        expected_final_balance=solved["expected_final_balance"],
        expected_wagered=solved["expected_wagered"],
        expected_spins=solved["expected_spins"],
        expected_rounds=rounds,
        states=solved["states"],
        seconds=seconds,
        ceiling=ceiling(case),
        bold_play=None,
        bold_play_expected_final=None,
        final_balances=solved["final_balances"],
        unresolved=solved["unresolved"],
        held_states=solved["held_states"],
    )


def _sampled(case: Settings, drawn: Sampled, started: float, states_seen: int, held: int) -> Odds:
    totals, n = drawn.totals, drawn.sessions
    outcomes = {label: count / n for label, count in totals["outcomes"].items()}
    seconds = time.perf_counter() - started
    return Odds(
        case=case,
        method="monte carlo",
        final_balance_sd=spread_from_sums(totals["final_sum"] / n, totals["final_square_sum"] / n, n),
        outcomes=outcomes,
        expected_final_balance=totals["final_sum"] / n,
        expected_wagered=totals["wagered"] / n,
        expected_spins=totals["spins"] / n,
        expected_rounds=totals["rounds"] / n,
        states=states_seen,
        held_states=held,
        seconds=seconds,
        ceiling=ceiling(case),
        bold_play=None,
        bold_play_expected_final=None,
        sessions=n,
        interval=drawn.interval,
    )


def sampled_final_balances(case: Settings, seed: int, count: int) -> list[float]:
    """The final balances of the first `count` sampled sessions, replayed one by one."""
    settings = case.native()
    return [native().session(settings, seed + k)[1] for k in range(count)]
