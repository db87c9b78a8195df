"""velmora-play best-policy: the best policy at the table, solved, written,
and played on the simulated table."""

from __future__ import annotations

import json
from dataclasses import dataclass
from pathlib import Path

from .. import chart
from ..exit_codes import ExitCode
from ..files import run_folder
from ..output import say
from ..progress_bar import with_progress
from ..settings import Settings, check_count, check_seeds
from . import best_policy, policy_files, policy_report, policy_table
from .budget import Budget


@dataclass(frozen=True)
class PolicyOptions:
    """What only the best-policy command takes."""

    out: Path
    sessions: int
    json: bool
    time_limit: float  # seconds; math.inf: none
    jobs: int | None  # cores for the solve; None: all of them


def run(settings: Settings, options: PolicyOptions, prog: str) -> int:
    # no base unit here: the scheme's default one stands in for the check;
    # a goal or loss limit of 0 passes, and gets the trivial answer
    settings.check_money(betting=False)
    case = settings.as_played()
    check_count("sessions", options.sessions, lowest=0)
    check_seeds(settings.seed, max(options.sessions, 1))
    best_policy.check_budget(case)
    folder = run_folder(options.out, f"best-policy-seed{settings.seed}")
    try:
        policy = best_policy.solve(case, budget=Budget(options.time_limit), jobs=options.jobs)
    except KeyboardInterrupt:
        say("\nInterrupted: the best policy was not computed", error=True)
        return ExitCode.INTERRUPTED
    show = (lambda line: None) if options.json else say
    for line in policy_report.standalone_lines(policy):
        show(line)
    if not policy.reason and not chart.available():
        say("[chart] matplotlib is not installed: no policy chart drawn (pip install '.[play]')", error=True)
    written = policy_files.write_all(folder, policy, chart.available())
    played = None
    if options.sessions:
        played = policy_table.play_sessions(policy, settings.seed, options.sessions, progress=with_progress)
        show("")
        for line in policy_table.report_lines(played):
            show(line)
    if options.json:
        say(json.dumps(as_json(policy, written, played)))
    else:
        say("\nFiles written:\n" + "\n".join(f"  {path}" for path in written))
    return ExitCode.INTERRUPTED if played is not None and played.interrupted else ExitCode.OK


def as_json(policy: best_policy.BestPolicy, written: list[Path], played) -> dict:
    """The whole answer as one object: the policy's figures and certificate,
    its grid, the files written and, when sessions were played, theirs."""
    case = policy.case
    data = {
        "settings": {
            "balance": case.balance,
            "goal": case.goal,
            "loss_limit": case.loss_limit,
            "currency": case.currency,
        },
        "best_policy": {**policy_report.as_json(policy), "files": [str(path) for path in written]},
    }
    if played is not None:
        data["sessions"] = policy_table.as_json(played)
    return data
