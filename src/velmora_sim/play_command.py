"""velmora-play play (the command with no subcommand): one session on the
simulated table, or many with their statistics."""

from __future__ import annotations

from dataclasses import dataclass, replace
from pathlib import Path

from .account import account_end
from .exit_codes import ExitCode
from .files import WriteFailed, remove_if_empty, run_folder
from .outcomes import OUTCOME_TEXT
from .output import say
from .session import require_strategy
from .settings import BadInput, Settings, check_count, check_seeds


@dataclass(frozen=True)
class PlayOptions:
    """What only the play command takes."""

    out: Path
    sessions: int
    compare_estimate: bool


def run(settings: Settings, options: PlayOptions, prog: str) -> int:
    warnings = settings.check_session()
    check_sessions(settings, options)
    warnings += chart_warnings(settings, options.sessions)
    require_strategy()
    seed, sessions = settings.seed, options.sessions
    seeds = f"seed{seed}" if sessions == 1 else f"seeds{seed}-{seed + sessions - 1}"
    folder = run_folder(options.out, seeds)
    _say_lines(warnings, error=True)
    played = settings.as_played()
    try:
        if options.sessions > 1:
            return _play_many(played, options.sessions, options.compare_estimate, folder)
        # one session charts itself live when its chart is to be shown
        return _play_one(replace(played, live_stats=played.live_stats or played.show_chart), folder, prog)
    finally:
        remove_if_empty(folder)  # stopped before anything was written


def check_sessions(settings: Settings, options: PlayOptions) -> None:
    """--sessions with the options that play one session only."""
    check_count("sessions", options.sessions)
    check_seeds(settings.seed, options.sessions)
    if options.sessions > 1 and (settings.test_mode or settings.real_time):
        raise BadInput("--test-mode and --real-time play one session; leave out --sessions")
    if options.compare_estimate and options.sessions < 2:
        raise BadInput("--compare-estimate compares with many sessions: add --sessions N")


def chart_warnings(settings: Settings, sessions: int) -> list[str]:
    """--live-stats and --show-chart, which chart one session."""
    from .machine import has_display

    if sessions > 1 and (settings.live_stats or settings.show_chart):
        return ["warning: --live-stats and --show-chart chart one session: ignored with --sessions"]
    if settings.show_chart and not has_display():
        return [
            "warning: --show-chart needs a display and none was found: ignored (the live chart is still saved as "
            "live_stats.png)"
        ]
    return []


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
    _say_lines(account_end(settings, run.table.account, run.final_balance).lines())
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
