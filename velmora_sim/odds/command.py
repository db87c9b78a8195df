"""velmora-play odds: the odds of one setting, or of every combination of lists."""

from __future__ import annotations

import json
from argparse import Namespace

from .. import chart
from ..files import UnusableFolder, run_folder
from ..options import BadInput, ExitCode, base_unit_warnings, check_money, check_progression
from ..output import say
from .report import as_json, lines, sweep_lines
from .solve import default_max_states, max_states_problem
from .sweep import case_of, combinations, solve_all, varied


def run(args: Namespace, prog: str) -> int:
    settings = combinations(args)
    warnings: dict[str, None] = {}
    try:
        for one in settings:
            warnings.update(dict.fromkeys(_check(one)))
        if args.max_states is not None and (problem := max_states_problem(args.max_states)):
            raise BadInput(problem)
        if args.sessions < 1:
            raise BadInput(f"--sessions must be at least 1 (got {args.sessions})")
        # the charts go into a new folder of this run's own, checked before the solve
        args.out = run_folder(args.out, "odds")
    except (BadInput, UnusableFolder) as problem:
        say(f"{prog}: error: {problem}", error=True)
        return ExitCode.BAD_INPUT
    for warning in warnings:
        say(warning, error=True)
    max_states = args.max_states or default_max_states()
    try:
        results = solve_all([case_of(one) for one in settings], max_states, args.sessions, args.seed)
    except KeyboardInterrupt:
        say("\nInterrupted: no odds were computed", error=True)
        return ExitCode.INTERRUPTED
    if len(results) == 1:
        return _one(results[0], args, max_states)
    return _many(results, varied(args), args)


def _check(one: Namespace) -> list[str]:
    """The options of one combination: raises BadInput, returns the warnings."""
    check_money(one)
    check_progression(one)
    return base_unit_warnings(one, one.ladder_step)


def _one(odds, args: Namespace, max_states: int) -> int:
    png = None
    if odds.method == "exact":
        png = _draw(lambda: _final_balance_png(odds, args))
    if args.json:
        data = as_json(odds)
        data["final_balance_png"] = None if png is None else str(png)
        say(json.dumps(data))
        return ExitCode.OK
    for line in lines(odds, max_states):
        say(line)
    if png is not None:
        say(f"\nFiles written:\n  {png}")
    return ExitCode.OK


def _many(results, changing: list[str], args: Namespace) -> int:
    shown = changing or ["base_unit"]
    png = _draw(lambda: _heatmap(results, shown, args))
    if args.json:
        ranked = sorted(results, key=lambda odds: odds.won, reverse=True)
        heatmap = None if png is None else str(png)
        say(json.dumps({"results": [as_json(odds) for odds in ranked], "heatmap_png": heatmap}))
        return ExitCode.OK
    for line in sweep_lines(results, shown):
        say(line)
    if png is not None:
        say(f"\nFiles written:\n  {png}")
    return ExitCode.OK


def _draw(make):
    if not chart.available():
        say("[chart] matplotlib is not installed: no odds chart drawn (pip install '.[play]')", error=True)
        return None
    return make()


def _final_balance_png(odds, args: Namespace):
    from . import charts

    outcome = _labeller(odds)
    return charts.final_balance_png(args.out / "odds_final_balance.png", odds, outcome)


def _labeller(odds):
    initial = round(odds.case.balance, 2)
    target, floor = initial + round(odds.case.goal, 2), initial - round(odds.case.loss_limit, 2)

    def outcome(balance: float) -> str:
        if balance >= target:
            return "Won"
        if balance < floor:
            return "Lost"
        return "Tied" if balance == initial else "Table Limit"

    return outcome


def _heatmap(results, shown: list[str], args: Namespace):
    from . import charts

    return charts.heatmap_png(args.out / "odds_heatmap.png", results, shown[0], shown[1] if len(shown) > 1 else None)
