"""velmora-play play (the command with no subcommand): one session on the
simulated table, or many with their statistics."""

from __future__ import annotations

from argparse import Namespace
from pathlib import Path

from .exit_codes import ExitCode
from .files import WriteFailed, remove_if_empty, run_folder
from .options import (
    chart_warnings,
    check_session,
    check_sessions,
    check_single_values,
    play_settings,
    require_strategy,
)
from .outcomes import OUTCOME_TEXT
from .output import say


def run(args: Namespace, prog: str) -> int:
    check_single_values(args)
    warnings = check_session(args)
    check_sessions(args)
    warnings += chart_warnings(args)
    require_strategy()
    seeds = f"seed{args.seed}" if args.sessions == 1 else f"seeds{args.seed}-{args.seed + args.sessions - 1}"
    folder = run_folder(args.out, seeds)
    _say_lines(warnings, error=True)
    settings = play_settings(args)
    try:
        if args.sessions > 1:
            return _play_many(settings, args.sessions, args.compare_estimate, folder)
        return _play_one(settings, folder, prog)
    finally:
        remove_if_empty(folder)  # stopped before anything was written


def _say_lines(lines, indent: str = "", error: bool = False) -> None:
    for line in lines:
        say(f"{indent}{line}", error=error)


def _play_one(settings, folder: Path, prog: str) -> int:
    from .session import play, table_state

    say(f"Velmora at {settings.casino}, {settings.table}: {settings.describe()}, seed {settings.seed}", flush=True)
    run = play(settings, folder)
    if run.interrupted:
        say(f"\nInterrupted ({run.interrupted}): the session was stopped before it ended", error=True)
        _say_lines(table_state(run), "  ", error=True)
        return ExitCode.INTERRUPTED
    if isinstance(run.error, WriteFailed):
        say(f"{prog}: error: {run.error}", error=True)
        return ExitCode.WRITE_FAILED
    if run.error is not None:
        say(f"\nThe strategy stopped with an error: {type(run.error).__name__}: {run.error}", error=True)
        _say_lines(table_state(run) + run.ledger.lines(), "  ", error=True)
        say("  (traceback follows)", error=True)
        say(run.error_trace.rstrip(), error=True)
        return ExitCode.STRATEGY_ERROR
    say()
    if run.records.mails:
        mail = run.records.mails[-1]
        say(f"Session report (the e-mail to {mail['To']}):")
        say(mail.get_content().rstrip())
    if run.outcome == "Table Limit":
        say(f"\n{OUTCOME_TEXT}")
    say()
    _say_lines(run.ledger.lines())
    if run.table.on_table():
        _say_lines(table_state(run), "  ")
    say(f"\nFiles written (in {folder}):")
    _say_lines(run.files, "  ")
    return ExitCode.OK if run.ledger.agrees else ExitCode.LEDGER_MISMATCH


def _play_many(settings, count: int, compare: bool, folder: Path) -> int:
    from . import many

    played = many.play_many(settings, count)
    extra = []
    if compare and played.summaries and not played.interrupted:
        estimate = many.built_in_estimate(settings)  # its "Please wait" line comes before the results
        extra = many.estimate_lines(estimate, played.summaries)
    _say_lines(many.report_lines(played) + extra)
    if played.summaries and played.interrupted:
        folder = _named_partial(folder, played)
    if played.summaries:
        written = [many.write_csv(folder / "many_sessions.csv", played)]
        png = many.write_histogram(folder / "many_sessions.png", played)
        if png is None:
            say("[chart] matplotlib is not installed: no histogram drawn (pip install '.[play]')")
        else:
            written.append(png)
        say(f"\nFiles written (in {folder}):")
        _say_lines(written, "  ")
    if played.interrupted:
        return ExitCode.INTERRUPTED
    if any(s.error for s in played.summaries):
        return ExitCode.STRATEGY_ERROR
    return ExitCode.OK if all(s.ledger_agrees for s in played.summaries) else ExitCode.LEDGER_MISMATCH


def _named_partial(folder: Path, played) -> Path:
    """The folder of a run stopped early, renamed after the seeds it played."""
    first, last = played.summaries[0].seed, played.summaries[-1].seed
    planned = folder.name.rsplit("-seeds", 1)
    renamed = folder.with_name(f"{planned[0]}-seeds{first}-{last}-partial")
    try:
        folder.rename(renamed)
    except OSError:  # a folder of that name exists already: keep the planned name
        return folder
    return renamed
