"""velmora-play best-policy: the best policy at the table, solved, written,
and played on the simulated table."""

from __future__ import annotations

from argparse import Namespace

from .. import chart
from ..exit_codes import ExitCode
from ..files import run_folder
from ..options import check_count, check_money, check_seeds, check_single_values
from ..output import say
from ..progress_bar import with_progress
from . import best_policy, policy_files, policy_report, policy_table
from .case import OddsCase


def run(args: Namespace, prog: str) -> int:
    check_single_values(args)
    # no base unit here: the scheme's one stands in for the check; a goal or
    # loss limit of 0 passes, and gets the trivial answer
    check_money(Namespace(**vars(args), base_unit=1), betting=False)
    case = OddsCase(1, args.balance, args.goal, args.loss_limit, 1.0, 0, args.currency)
    check_count("sessions", args.sessions, lowest=0)
    check_seeds(args.seed, max(args.sessions, 1))
    best_policy.check_budget(case)
    args.out = run_folder(args.out, f"best-policy-seed{args.seed}")
    try:
        policy = best_policy.solve(case)
    except KeyboardInterrupt:
        say("\nInterrupted: the best policy was not computed", error=True)
        return ExitCode.INTERRUPTED
    for line in policy_report.standalone_lines(policy):
        say(line)
    if not policy.reason and not chart.available():
        say("[chart] matplotlib is not installed: no policy chart drawn (pip install '.[play]')", error=True)
    written = policy_files.write_all(args.out, policy, chart.available())
    interrupted = False
    if args.sessions:
        played = policy_table.play_sessions(policy, args.seed, args.sessions, progress=with_progress)
        interrupted = played.interrupted
        say("")
        for line in policy_table.report_lines(played):
            say(line)
    say("\nFiles written:\n" + "\n".join(f"  {path}" for path in written))
    return ExitCode.INTERRUPTED if interrupted else ExitCode.OK
