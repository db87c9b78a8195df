"""velmora-play --odds: the odds of one setting, or of every combination of lists."""

from __future__ import annotations

import json
import sys
from argparse import Namespace

from .. import chart
from ..files import UnusableFolder, run_folder
from .report import as_json, lines, sweep_lines
from .solve import FALLBACK_SESSIONS, default_max_states
from .sweep import case_of, combinations, solve_all, varied

EXIT_BAD_INPUT = 2
EXIT_INTERRUPTED = 130


def run(args: Namespace, prog: str) -> int:
    from ..cli import BadInput, validate

    settings = combinations(args)
    warnings: dict[str, None] = {}
    for one in settings:
        try:
            warnings.update(dict.fromkeys(validate(one)))
        except BadInput as problem:
            print(f"{prog}: error: {problem}", file=sys.stderr)
            return EXIT_BAD_INPUT
    try:
        # the charts go into a new folder of this run's own, checked before the solve
        args.out = run_folder(args.out, "odds")
    except UnusableFolder as problem:
        print(f"{prog}: error: {problem}", file=sys.stderr)
        return EXIT_BAD_INPUT
    for warning in warnings:
        print(warning, file=sys.stderr)
    max_states = args.max_states or default_max_states()
    sessions = args.sessions if args.sessions > 1 else FALLBACK_SESSIONS
    try:
        results = solve_all([case_of(one) for one in settings], max_states, sessions, args.seed)
    except KeyboardInterrupt:
        print("\nInterrupted: no odds were computed", file=sys.stderr)
        return EXIT_INTERRUPTED
    if len(results) == 1:
        return _one(results[0], args, max_states)
    return _many(results, varied(args), args)


def _one(odds, args: Namespace, max_states: int) -> int:
    png = None
    if odds.method == "exact":
        png = _draw(lambda: _final_balance_png(odds, args))
    if args.json:
        data = as_json(odds)
        data["final_balance_png"] = None if png is None else str(png)
        print(json.dumps(data))
        return 0
    print("\n".join(lines(odds, max_states)))
    if png is not None:
        print(f"\nFiles written:\n  {png}")
    return 0


def _many(results, changing: list[str], args: Namespace) -> int:
    shown = changing or ["base_unit"]
    png = _draw(lambda: _heatmap(results, shown, args))
    if args.json:
        ranked = sorted(results, key=lambda odds: odds.won, reverse=True)
        heatmap = None if png is None else str(png)
        print(json.dumps({"results": [as_json(odds) for odds in ranked], "heatmap_png": heatmap}))
        return 0
    print("\n".join(sweep_lines(results, shown)))
    if png is not None:
        print(f"\nFiles written:\n  {png}")
    return 0


def _draw(make):
    if not chart.available():
        print("[chart] matplotlib is not installed: no odds chart drawn (pip install '.[play]')", file=sys.stderr)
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
