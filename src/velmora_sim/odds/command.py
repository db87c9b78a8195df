"""velmora-play odds: the odds of one setting, or of every combination of lists."""

from __future__ import annotations

import json
from argparse import Namespace

from .. import chart
from ..exit_codes import ExitCode
from ..files import WriteFailed, remove_if_empty, run_folder
from ..options import (
    BadInput,
    base_unit_warnings,
    check_count,
    check_money,
    check_progression,
    check_seeds,
)
from ..output import say
from . import best_policy, policy_files
from .report import as_json, lines, sweep_lines
from .solve import CHART_SESSIONS, default_max_states, max_states_problem, sampled_final_balances
from .sweep import case_of, combinations, solve_all, varied


def run(args: Namespace, prog: str) -> int:
    settings = combinations(args)
    warnings: dict[str, None] = {}
    for one in settings:
        warnings.update(dict.fromkeys(_check(one)))
        best_policy.check_budget(case_of(one))
    if args.max_states is not None:
        check_count("max_states", args.max_states)
        if problem := max_states_problem(args.max_states):
            raise BadInput(problem)
    check_count("sessions", args.sessions)
    check_seeds(args.seed, args.sessions)
    # the charts go into a new folder of this run's own, checked before the solve
    args.out = run_folder(args.out, "odds")
    for warning in warnings:
        say(warning, error=True)
    max_states = args.max_states or default_max_states()
    results = None
    try:
        results = solve_all([case_of(one) for one in settings], max_states, args.sessions, args.seed)
        if len(results) == 1:
            return _one(results[0], args, max_states, prog)
        return _many(results, varied(args), args, prog)
    except KeyboardInterrupt:
        say("\nInterrupted: " + ("no odds were computed" if results is None else "the chart was not drawn"), error=True)
        return ExitCode.INTERRUPTED
    finally:
        remove_if_empty(args.out)


def _check(one: Namespace) -> list[str]:
    """The options of one combination: raises BadInput, returns the warnings."""
    check_money(one)
    check_progression(one)
    return base_unit_warnings(one, one.ladder_step)


def _one(odds, args: Namespace, max_states: int, prog: str) -> int:
    if args.json:  # one object: the files' names go into it, so they are written first
        png, failed = _draw(lambda: _final_balance_png(odds, args))
        policy_paths, policy_failed = _policy_files(odds, args)
        data = as_json(odds)
        data["final_balance_png"] = None if png is None else str(png)
        data["best_policy"]["files"] = [str(path) for path in policy_paths]
        say(json.dumps(data))
        return _ended(failed or policy_failed, prog)
    for line in lines(odds, max_states):  # the figures first: a chart that fails loses none of them
        say(line)
    png, failed = _draw(lambda: _final_balance_png(odds, args))
    policy_paths, policy_failed = _policy_files(odds, args)
    written = ([] if png is None else [png]) + policy_paths
    if written:
        say("\nFiles written:\n" + "\n".join(f"  {path}" for path in written))
    return _ended(failed or policy_failed, prog)


def _policy_files(odds, args: Namespace):
    """optimal_policy.csv and its chart, and the failure that kept them from being written."""
    try:
        return policy_files.write_all(args.out, odds.best, chart.available()), None
    except WriteFailed as failed:
        return [], failed


def _many(results, changing: list[str], args: Namespace, prog: str) -> int:
    shown = changing or ["base_unit"]
    if args.json:
        png, failed = _draw(lambda: _heatmap(results, shown, args))
        ranked = sorted(results, key=lambda odds: odds.won, reverse=True)
        heatmap = None if png is None else str(png)
        say(json.dumps({"results": [as_json(odds) for odds in ranked], "heatmap_png": heatmap}))
        return _ended(failed, prog)
    for line in sweep_lines(results, shown):
        say(line)
    png, failed = _draw(lambda: _heatmap(results, shown, args))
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


def _final_balance_png(odds, args: Namespace):
    from . import charts

    outcome = _labeller(odds)
    path = args.out / "odds_final_balance.png"
    if odds.method == "exact":
        return charts.final_balance_png(path, odds, outcome)
    finals = sampled_final_balances(odds.case, args.seed, min(odds.sessions, CHART_SESSIONS))
    return charts.sampled_final_balance_png(path, odds, finals, outcome)


def _labeller(odds):
    from .solve import native

    settings = odds.case.native()
    return lambda balance: native().label(settings, balance)


def _heatmap(results, shown: list[str], args: Namespace):
    from . import charts

    return charts.heatmap_png(args.out / "odds_heatmap.png", results, shown[0], shown[1] if len(shown) > 1 else None)
