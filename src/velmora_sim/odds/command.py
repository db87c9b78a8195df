"""velmora-play odds: the odds of one setting, or of every combination of lists."""

from __future__ import annotations

import json
from dataclasses import dataclass
from pathlib import Path

from .. import chart
from ..exit_codes import ExitCode
from ..files import WriteFailed, remove_if_empty, run_folder
from ..output import say
from ..settings import BadInput, Settings, check_count, check_seeds
from . import policy_files
from .answer import add_comparisons
from .report import as_json, comparison_lines, scheme_lines, sweep_lines
from .solve import CHART_SESSIONS, default_max_states, max_states_problem, sampled_final_balances
from .sweep import combinations, scheme_first, solve_all, varied


@dataclass(frozen=True)
class OddsOptions:
    """What only the odds command takes: the lists of a sweep (each setting
    listed by name), the printing, the state budget and the sampled sessions."""

    out: Path
    lists: dict[str, list]
    json: bool
    max_states: int | None
    sessions: int | None  # None: not given
    time_limit: float  # seconds; math.inf: none
    jobs: int | None  # cores for the sampled sessions and the best policy; None: all of them


@dataclass(frozen=True)
class _Run:
    """The checked options of one run: its own folder, its budgets, its sampled sessions."""

    folder: Path
    json: bool
    max_states: int
    sessions: int | None  # None: as many as the time limit allows
    seed: int
    time_limit: float
    jobs: int | None  # cores for the sampled sessions and the best policy; None: all of them


def run(settings: Settings, options: OddsOptions, prog: str) -> int:
    cases = combinations(settings, options.lists)
    warnings: dict[str, None] = {}
    for one in cases:
        warnings.update(dict.fromkeys(_check(one)))
    if options.max_states is not None:
        check_count("max_states", options.max_states)
        if problem := max_states_problem(options.max_states):
            raise BadInput(problem)
    sessions = options.sessions
    if sessions is not None:
        check_count("sessions", sessions)
    check_seeds(settings.seed, 1 if sessions is None else sessions)
    # the charts go into a new folder of this run's own, checked before the solve
    folder = run_folder(options.out, "odds")
    for warning in warnings:
        say(warning, error=True)
    max_states = options.max_states or default_max_states()
    this = _Run(folder, options.json, max_states, sessions, settings.seed, options.time_limit, options.jobs)
    results: list = []  # the odds known so far, for what an interrupt says
    try:
        if len(cases) == 1:
            return _one(cases[0].as_played(), this, prog, options.sessions is not None, results)
        played = [one.as_played() for one in cases]
        results = solve_all(played, this.max_states, this.sessions, this.seed, this.time_limit, this.jobs)
        _note_unsampled(results, options.sessions is not None, sessions)
        return _many(results, varied(options.lists), this, prog)
    except KeyboardInterrupt:
        say("\nInterrupted: " + ("the chart was not drawn" if results else "no odds were computed"), error=True)
        return ExitCode.INTERRUPTED
    finally:
        remove_if_empty(folder)


def _check(one: Settings) -> list[str]:
    """The settings of one combination: raises BadInput, returns the warnings."""
    one.check_money()
    one.check_progression()
    return one.base_unit_warnings()


def _note_unsampled(results, sessions_given: bool, sessions: int) -> None:
    if sessions_given and all(odds.method == "exact" for odds in results):
        say(f"note: --sessions {sessions}: the odds are exact, no sessions were sampled", error=True)


def _one(case, this: _Run, prog: str, sessions_given: bool, known: list) -> int:
    """The scheme's figures as soon as they are known, then bold play and the best policy beside them."""
    job = (case, this.max_states, this.sessions, this.seed, this.time_limit, this.jobs)
    odds, budget = scheme_first(job, show_progress=True)
    known.append(odds)
    _note_unsampled([odds], sessions_given, this.sessions)
    if this.json:  # one object: the files' names go into it, so they are written first
        add_comparisons(odds, budget, show_progress=True, jobs=this.jobs)
        png, failed = _draw(lambda: _final_balance_png(odds, this))
        policy_paths, policy_failed = _policy_files(odds, this)
        data = as_json(odds)
        data["final_balance_png"] = None if png is None else str(png)
        if "best_policy" in data:
            data["best_policy"]["files"] = [str(path) for path in policy_paths]
        say(json.dumps(data))
        return _ended(failed or policy_failed, prog)
    for line in scheme_lines(odds, this.max_states):  # the figures first: a chart that fails loses none of them
        say(line, flush=True)  # seen at once, through a pipe too, while the comparisons are solved
    add_comparisons(odds, budget, show_progress=True, jobs=this.jobs)
    for line in comparison_lines(odds):
        say(line)
    png, failed = _draw(lambda: _final_balance_png(odds, this))
    policy_paths, policy_failed = _policy_files(odds, this)
    written = ([] if png is None else [png]) + policy_paths
    if written:
        say("\nFiles written:\n" + "\n".join(f"  {path}" for path in written))
    return _ended(failed or policy_failed, prog)


def _policy_files(odds, this: _Run):
    """optimal_policy.csv and its chart, and the failure that kept them from being written."""
    if odds.best is None:
        return [], None
    try:
        return policy_files.write_all(this.folder, odds.best, chart.available()), None
    except WriteFailed as failed:
        return [], failed


def _many(results, changing: list[str], this: _Run, prog: str) -> int:
    shown = changing or ["base_unit"]
    if this.json:
        png, failed = _draw(lambda: _heatmap(results, shown, this))
        ranked = sorted(results, key=lambda odds: odds.won, reverse=True)
        heatmap = None if png is None else str(png)
        say(json.dumps({"results": [as_json(odds) for odds in ranked], "heatmap_png": heatmap}))
        return _ended(failed, prog)
    for line in sweep_lines(results, shown):
        say(line)
    png, failed = _draw(lambda: _heatmap(results, shown, this))
    if png is not None:
        say(f"\nFiles written:\n  {png}")
    return _ended(failed, prog)


def _draw(make):
    """The chart `make` writes, and the failure that kept it from being written."""
    if not chart.available():
        say("[chart] matplotlib is not installed: no odds chart drawn (pip install '.[play]')", error=True)
        return None, None
    try:
        return make(), None
    except WriteFailed as failed:
        return None, failed


def _ended(failed: WriteFailed | None, prog: str) -> int:
    if failed is None:
        return ExitCode.OK
    say(f"{prog}: error: {failed}", error=True)
    return ExitCode.WRITE_FAILED


def _final_balance_png(odds, this: _Run):
    from . import charts

    outcome = _labeller(odds)
    path = this.folder / "odds_final_balance.png"
    if odds.method == "exact":
        return charts.final_balance_png(path, odds, outcome)
    finals = sampled_final_balances(odds.case, this.seed, min(odds.sessions, CHART_SESSIONS))
    return charts.sampled_final_balance_png(path, odds, finals, outcome)


def _labeller(odds):
    from .solve import native

    settings = odds.case.native()
    return lambda balance: native().label(settings, balance)


def _heatmap(results, shown: list[str], this: _Run):
    from . import charts

    return charts.heatmap_png(this.folder / "odds_heatmap.png", results, shown[0], shown[1] if len(shown) > 1 else None)
