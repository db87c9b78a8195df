"""velmora-play best-policy: the best policy at the table, solved, written,
and played on the simulated table."""

from __future__ import annotations

from dataclasses import dataclass
from pathlib import Path

from .. import chart
from ..exit_codes import ExitCode
from ..files import run_folder
from ..output import say
from ..progress_bar import with_progress
from ..settings import Settings, check_count, check_seeds
from . import best_policy, policy_files, policy_report, policy_table


@dataclass(frozen=True)
class PolicyOptions:
    """What only the best-policy command takes."""

    out: Path
    sessions: int
    json: bool
    time_limit: float  # seconds; math.inf: none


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
        policy = best_policy.solve(case)
    except KeyboardInterrupt:
        say("\nInterrupted: the best policy was not computed", error=True)
        return ExitCode.INTERRUPTED
    for line in policy_report.standalone_lines(policy):
        say(line)
    if not policy.reason and not chart.available():
        say("[chart] matplotlib is not installed: no policy chart drawn (pip install '.[play]')", error=True)
    written = policy_files.write_all(folder, policy, chart.available())
    interrupted = False
    if options.sessions:
        played = policy_table.play_sessions(policy, settings.seed, options.sessions, progress=with_progress)
        interrupted = played.interrupted
        say("")
        for line in policy_table.report_lines(played):
            say(line)
    say("\nFiles written:\n" + "\n".join(f"  {path}" for path in written))
    return ExitCode.INTERRUPTED if interrupted else ExitCode.OK
