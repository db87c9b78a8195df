"""velmora-play: play the Velmora strategy on the simulated table.

This module parses the command line and hands it to the command it names.
The commands are the table `COMMANDS`: each row gives a command's name, its
line in the list of commands, its description, the option groups and options
it takes, the module that runs it and its exit codes; the parser, every
--help, the exit-status epilogs and the dispatch are made from it. With no
command name, `play` is meant: `velmora-play [OPTIONS]` is `velmora-play play
[OPTIONS]`. Each command takes exactly the options it uses; they come from
parent parsers shared by the commands that use them, so argparse refuses any
other in one line. A command's module is imported only when it runs, so the
command line and its --help stay quick.
"""

from __future__ import annotations

import argparse
import dataclasses
import importlib
import math
import re
import sys
from collections.abc import Callable
from dataclasses import dataclass
from pathlib import Path

from . import __version__
from .chips import CURRENCIES
from .exit_codes import ExitCode
from .files import UnusableFolder, WriteFailed
from .odds.budget import DEFAULT_TIME_LIMIT, cores
from .outcomes import OUTCOME_TEXT
from .output import guarded_output, reader_gone, say
from .settings import DEFAULTS, LISTABLE, MAX_AMOUNT, BadInput, Settings, help_of, option, settings_from

PROG = "velmora-play"
DEFAULT_COMMAND = "play"

_BAD_INPUT = "bad arguments or an unusable --out folder (one line, nothing done)"
_READER_GONE = (
    "the reader of the output went away (as with | head): the output stopped there, the run went on to its end "
    "and wrote its files"
)
_WRITE_FAILED = "a file could not be written (the line names it; no half-written file is left)"

_PLAY_EXITS = {
    ExitCode.OK: "played, every cent between the strategy's balance and the table's account explained",
    ExitCode.BAD_INPUT: _BAD_INPUT,
    ExitCode.STRATEGY_ERROR: "the strategy stopped with an error",
    ExitCode.LEDGER_MISMATCH: "the strategy's balance and the table's account differ without explanation "
    "(in any session)",
    ExitCode.WRITE_FAILED: _WRITE_FAILED,
    ExitCode.INTERRUPTED: "interrupted by Ctrl-C, or q (or end of input) in --test-mode: the table's state, or "
    "the summary of the sessions finished so far, is printed",
    ExitCode.READER_GONE: _READER_GONE,
}
_ODDS_EXITS = {
    ExitCode.OK: "the odds are printed",
    ExitCode.BAD_INPUT: _BAD_INPUT,
    ExitCode.WRITE_FAILED: "a chart could not be written (the line names it; no half-written file is left)",
    ExitCode.INTERRUPTED: "interrupted by Ctrl-C: no odds were computed",
    ExitCode.READER_GONE: _READER_GONE,
}
_BEST_POLICY_EXITS = {
    ExitCode.OK: "the best policy is printed and written (and its sessions played)",
    ExitCode.BAD_INPUT: _BAD_INPUT + ", or more balances than the memory budget holds",
    ExitCode.WRITE_FAILED: _WRITE_FAILED,
    ExitCode.INTERRUPTED: "interrupted by Ctrl-C: during the solve nothing is printed; during the sessions "
    "the summary of those finished so far (marked partial)",
    ExitCode.READER_GONE: _READER_GONE,
}
# No READER_GONE: the server serves on without a reader.
_PAGE_EXITS = {
    ExitCode.BAD_INPUT: _BAD_INPUT,
    ExitCode.WRITE_FAILED: _WRITE_FAILED,
    ExitCode.INSTALL_FAILED: "the installer did not patch the page (what it printed is shown)",
    ExitCode.INTERRUPTED: "stopped by Ctrl-C, the way the server always ends",
}


@dataclass(frozen=True)
class Command:
    """A command of the command line: what its parser, its --help and its run are made from."""

    name: str
    summary: str  # its line in the list of commands
    description: str
    parents: tuple[Callable[[], argparse.ArgumentParser], ...]  # the shared option groups, in --help's order
    options: Callable[[argparse.ArgumentParser], None] | None  # adds its own options, if any
    module: str  # the module that runs it, below this package: run(settings, options, prog) -> exit status
    record: str  # that module's record of the options only this command takes
    exit_codes: dict[ExitCode, str]
    epilog_lead: str = ""  # the epilog before the exit status

    @property
    def epilog(self) -> str:
        return " ".join(part for part in (self.epilog_lead, self.exit_status()) if part)

    def exit_status(self) -> str:
        """The epilog's last sentence: each exit status the command ends with, and what it means."""
        meanings = "; ".join(f"{int(code)} {meaning}" for code, meaning in self.exit_codes.items())
        return f"Exit status: {meanings}."


class _Parser(argparse.ArgumentParser):
    def error(self, message):  # one line, no usage dump
        self.exit(ExitCode.BAD_INPUT, f"{self.prog}: error: {message} (see --help)\n")

    def _print_message(self, message, file=None):  # help, version and refusals go through the one sink too
        if message:
            say(message.removesuffix("\n"), error=file is sys.stderr)


def _amount(text: str):
    """A money amount as typed: an integer stays an integer."""
    try:
        value = int(text)
    except ValueError:
        try:
            value = float(text)
        except ValueError:
            raise argparse.ArgumentTypeError(f"{text!r} is not a number") from None
        if not math.isfinite(value):
            raise argparse.ArgumentTypeError(f"{text!r} is not a usable amount") from None
    return value


# A number written with thousands separators: 1,000 or 12,050,000.
_GROUPED = re.compile(r"-?[0-9]{1,3}(,[0-9]{3})+")


def _amounts(text: str):
    """An amount, or (for odds) a comma-separated list of amounts."""
    if "," not in text:
        return _amount(text)
    if _GROUPED.fullmatch(text):  # read as a list, 1,000 would be [1, 0]
        raise argparse.ArgumentTypeError(
            f"{text!r} reads as one number with thousands separators: write it without them "
            f"({text.replace(',', '')}); to list amounts, put a space after each comma ('{text.replace(',', ', ')}')"
        )
    parts = [part.strip() for part in text.split(",")]
    if not all(parts):
        raise argparse.ArgumentTypeError(f"{text!r} has an empty entry: give numbers separated by commas")
    values = [_amount(part) for part in parts]
    repeated = [value for k, value in enumerate(values) if value in values[:k]]
    if repeated:
        raise argparse.ArgumentTypeError(f"{text!r} lists {repeated[0]} more than once")
    return values


def _whole(text: str) -> int:
    try:
        return int(text)
    except ValueError:
        raise argparse.ArgumentTypeError(f"{text!r} is not a whole number") from None


def _seconds(text: str) -> float:
    """A time limit: more than 0 seconds, or inf for none."""
    try:
        value = float(text)
    except ValueError:
        raise argparse.ArgumentTypeError(f"{text!r} is not a number of seconds") from None
    if math.isnan(value) or value <= 0:
        raise argparse.ArgumentTypeError(f"{text!r}: the time limit must be more than 0 seconds (inf: none)")
    return value


def _jobs(text: str) -> int:
    """A number of cores to run on: from 1 to this machine's."""
    value = _whole(text)
    if not 1 <= value <= cores():
        raise argparse.ArgumentTypeError(f"{text!r}: the jobs must be from 1 to this machine's {cores()} cores")
    return value


def _time_limit_option(group) -> None:
    group.add_argument(
        "--time-limit",
        type=_seconds,
        default=DEFAULT_TIME_LIMIT,
        metavar="SECONDS",
        help="the most time the answer may take (default: %(default)g): an exact solve predicted to take longer is "
        "not started, and one that runs past its share stops; the rest of the time samples an estimate, labelled "
        "as one; inf waits for the exact answer however long it takes",
    )


def _folder(text: str) -> Path:
    if not text.strip():
        raise argparse.ArgumentTypeError("an empty folder name: give a folder, e.g. out")
    return Path(text)


def _parent() -> argparse.ArgumentParser:
    return argparse.ArgumentParser(add_help=False)


def _setting(group, name: str, **how) -> None:
    """A setting's option: its default and its help come from the settings."""
    group.add_argument(option(name), default=getattr(DEFAULTS, name), help=help_of(name), **how)


def _amount_options(base_unit: bool = True) -> argparse.ArgumentParser:
    """The session's money and currency: every command; the base unit: every
    command that plays or solves the scheme."""
    parent = _parent()
    money = parent.add_argument_group(
        "the session",
        f"Amounts are whole cents from 0.01 to {MAX_AMOUNT:,}: beyond that a double, which the strategy keeps its "
        "balance in, cannot hold the cents exactly.",
    )
    names = ("base_unit", "balance", "goal", "loss_limit") if base_unit else ("balance", "goal", "loss_limit")
    for name in names:
        _setting(money, name, type=_amounts, metavar="AMOUNT")
    _setting(money, "currency", type=str.upper, choices=sorted(CURRENCIES), metavar="CODE")
    return parent


def _progression_options() -> argparse.ArgumentParser:
    """The wait and the ladder step: play and odds (a page session takes them from its form)."""
    parent = _parent()
    progression = parent.add_argument_group("the wait and the ladder step")
    _setting(progression, "wait", type=_whole, metavar="N")
    _setting(progression, "ladder_step", type=_amounts, metavar="X")
    return parent


def _table_options() -> argparse.ArgumentParser:
    """The table a session is played at, its report and its wheel: play and page."""
    parent = _parent()
    table = parent.add_argument_group("the table")
    _setting(table, "casino")
    _setting(table, "table")
    _setting(table, "email", metavar="ADDRESS")
    _setting(table, "seed", type=_whole)
    _setting(table, "light_seconds", type=_amount, metavar="S")
    _setting(table, "live_stats", action="store_true")
    return parent


def _out_option() -> argparse.ArgumentParser:
    """Where the run's files go: every command."""
    parent = _parent()
    parent.add_argument_group("the run").add_argument(
        "--out",
        type=_folder,
        default=Path("out/velmora-play"),
        metavar="FOLDER",
        help="where each run's folder of records, e-mail and charts goes; each run writes into a new sub-folder "
        "named after its date, time and seed (default: %(default)s)",
    )
    return parent


def build_parser() -> tuple[argparse.ArgumentParser, dict[str, argparse.ArgumentParser]]:
    """The command line's parser, and each command's own."""
    parser = _Parser(
        prog=PROG,
        description=(
            "Play the Velmora roulette strategy on a simulated casino table (play, the command with no name), "
            "compute the exact odds of its settings (odds), solve and play the best betting policy at the table "
            "(best-policy), or serve the host's settings page with the strategy installed (page)."
        ),
        epilog=(
            f"With no command, {PROG} plays: '{PROG} [OPTIONS]' is '{PROG} play [OPTIONS]'. "
            f"'{PROG} COMMAND --help' lists a command's options and exit codes."
        ),
    )
    parser.add_argument("--version", action="version", version=f"%(prog)s {__version__}")
    commands = parser.add_subparsers(dest="command", metavar="COMMAND", title="commands")
    return parser, {name: _command_parser(commands, command) for name, command in COMMANDS.items()}


def _command_parser(commands, command: Command) -> argparse.ArgumentParser:
    own = commands.add_parser(
        command.name,
        parents=[make() for make in command.parents],
        help=command.summary,
        description=command.description,
        epilog=command.epilog,
    )
    if command.options is not None:
        command.options(own)
    return own


def _play_options(play: argparse.ArgumentParser) -> None:
    run = play.add_argument_group("playing")
    for name in ("show_chart", "test_mode", "real_time"):
        _setting(run, name, action="store_true")
    run.add_argument(
        "--sessions",
        type=_whole,
        default=1,
        metavar="N",
        help="play N independent sessions (seeds SEED, SEED+1, ...) and print the statistics",
    )
    run.add_argument(
        "--compare-estimate",
        action="store_true",
        help="with --sessions: also show the strategy module's built-in estimate of reaching the goal",
    )


def _jobs_option(group, what: str) -> None:
    group.add_argument(
        "--jobs",
        type=_jobs,
        default=None,  # None: every core
        metavar="N",
        help=f"the cores {what} (default: all of them); the figures are the same on any number of cores",
    )


def _odds_options(odds: argparse.ArgumentParser) -> None:
    solving = odds.add_argument_group("the solve")
    solving.add_argument("--json", action="store_true", help="print one JSON object")
    _time_limit_option(solving)
    _jobs_option(solving, "the sampled sessions are played and the best policy is solved on")
    solving.add_argument(
        "--max-states",
        type=_whole,
        default=None,
        metavar="N",
        help="the most states an exact solve holds at once (default: what fits in 1 GB, shared by the processes "
        "of a sweep); a state is a session's balance, peak (highest balance so far), step and ladder before a "
        "spin, or a final balance; the solver holds one peak's states at a time, and a setting with a peak of "
        "more states is sampled instead",
    )
    solving.add_argument(
        "--sessions",
        type=_whole,
        default=None,  # None: not given, as many as the time limit allows when the odds are sampled
        metavar="N",
        help="the sessions played when the odds are sampled (default: as many as come before the 99.9%% "
        "interval of P(goal) is within +-0.05 points or the time limit is up)",
    )
    solving.add_argument(
        "--seed",
        type=_whole,
        default=DEFAULTS.seed,
        help="seed of the sampled sessions (default: %(default)s)",
    )


def _best_policy_options(best: argparse.ArgumentParser) -> None:
    solving = best.add_argument_group("the solve")
    solving.add_argument("--json", action="store_true", help="print one JSON object")
    _time_limit_option(solving)
    _jobs_option(solving, "the best policy is solved on")
    playing = best.add_argument_group("playing")
    playing.add_argument(
        "--sessions",
        type=_whole,
        default=0,
        metavar="N",
        help="play N sessions with the best policy on the simulated table (default: %(default)s, none)",
    )
    playing.add_argument(
        "--seed",
        type=_whole,
        default=1,
        help="seed of the first session's wheel (default: %(default)s)",
    )


def _amount_options_without_base_unit() -> argparse.ArgumentParser:
    return _amount_options(base_unit=False)


# The commands, in the order --help lists them.
COMMANDS = {
    command.name: command
    for command in (
        Command(
            name="play",
            summary="play sessions on the simulated table (the default)",
            description=(
                "Play the Velmora roulette strategy on a simulated casino table. The table spins a seeded wheel, "
                "takes the strategy's chips, pays winning bets and keeps your account; a session of hours plays in "
                "seconds. The strategy's [VL] lines and the table's round-by-round events are printed, then the "
                "session report (with the reason the session stopped), a ledger check (the strategy's balance "
                "against the table's account, every difference with its cause) and the files written. "
                f"'{PROG} [OPTIONS]' with no command is this command."
            ),
            parents=(_amount_options, _progression_options, _table_options, _out_option),
            options=_play_options,
            module=".play_command",
            record="PlayOptions",
            exit_codes=_PLAY_EXITS,
            epilog_lead=(
                f"Amounts are in the table's currency. Example: {PROG} --base-unit 1 --balance 500 --goal 50 "
                f"--loss-limit 200 --seed 3. {OUTCOME_TEXT}"
            ),
        ),
        Command(
            name="odds",
            summary="the exact odds of the session settings, instead of playing",
            description=(
                "Compute the exact odds of the session settings instead of playing: P(Won), P(Table Limit), "
                "P(Lost), P(Tied), the expected final balance and loss, the money wagered and the spins, beside the "
                "fair-game ceiling, bold play and the best policy at the table (optimal_policy.csv and its chart are "
                f"written). {', '.join(map(option, LISTABLE[:-1]))} and {option(LISTABLE[-1])} take "
                "comma-separated lists, and every combination is compared."
            ),
            parents=(_amount_options, _progression_options, _out_option),
            options=_odds_options,
            module=".odds.command",
            record="OddsOptions",
            exit_codes=_ODDS_EXITS,
        ),
        Command(
            name="page",
            summary="serve the host's settings page with the strategy installed",
            description=(
                "Install the strategy into a copy of a stand-in host settings page and serve it on 127.0.0.1 (a "
                "free port; the address is printed): each submit of its form writes the host's settings file and "
                "plays one session that reads it (the wait and the ladder step come from the form; sessions play "
                "the seeds SEED, SEED+1, ...). Ctrl-C stops the server."
            ),
            parents=(_amount_options, _table_options, _out_option),
            options=None,
            module=".page.command",
            record="PageOptions",
            exit_codes=_PAGE_EXITS,
        ),
        Command(
            name="best-policy",
            summary="the best betting policy at the table: solved exactly, written, and played on the simulated table",
            description=(
                "Solve the best betting policy for the balance, goal, loss limit and currency: the largest chance "
                "of reaching the goal with equal stakes on disjoint "
                "regions of one kind, exact, with its certificate. Writes optimal_policy.csv and its chart; with "
                "--sessions N plays N sessions with it on the simulated table (the table's chips, maximums and "
                "account; seeds SEED, SEED+1, ...) and sets their share of reaching the goal beside the exact figure."
            ),
            parents=(_amount_options_without_base_unit, _out_option),
            options=_best_policy_options,
            module=".odds.policy_command",
            record="PolicyOptions",
            exit_codes=_BEST_POLICY_EXITS,
        ),
    )
}


def parse(argv: list[str]) -> tuple[argparse.Namespace, argparse.ArgumentParser]:
    """The parsed options and the parser of the command they are for; exits
    with status 2 and one line for anything refused."""
    parser, commands = build_parser()
    argv = list(argv)
    if not argv or (argv[0].startswith("-") and argv[0] not in ("-h", "--help", "--version")):
        argv.insert(0, DEFAULT_COMMAND)
    if argv[0] in commands:
        argv[1:] = values_kept(argv[1:], commands[argv[0]])
    args, unknown = parser.parse_known_args(argv)
    command = commands[args.command]
    if unknown:
        command.error(f"unrecognized arguments: {' '.join(unknown)}")
    return args, command


def values_kept(argv: list[str], command: argparse.ArgumentParser) -> list[str]:
    """The arguments with a negative number as an option's value (--base-unit
    -inf, --goal -1e3) joined to its option (--base-unit=-inf): argparse takes
    only plain negative numbers for values, and says of the others that the
    option expected one argument. The usual checks then refuse them."""
    takes_value = {name for name, action in command._option_string_actions.items() if action.nargs is None}
    kept: list[str] = []
    index = 0
    while index < len(argv):
        argument = argv[index]
        if argument == "--":  # everything after it is a value already
            return kept + argv[index:]
        value = argv[index + 1] if index + 1 < len(argv) else ""
        if argument in takes_value and value.startswith("-") and _numbers(value):
            kept.append(f"{argument}={value}")
            index += 2
        else:
            kept.append(argument)
            index += 1
    return kept


def _numbers(text: str) -> bool:
    """Whether the text is a number, or a comma-separated list of them, as float() reads one."""
    try:
        for part in text.split(","):
            float(part)
    except ValueError:
        return False
    return True


def settings_and_options(command: str, args: argparse.Namespace) -> tuple[Settings, object]:
    """The settings the named command plays or solves sessions with, and the
    record of the options only that command takes (for odds: with the lists
    given, each setting holding its list's first value). A list given to
    another command is refused."""
    values = vars(args)
    lists = {name: values[name] for name in LISTABLE if isinstance(values.get(name), list)}
    if lists and command != "odds":
        raise BadInput(f"{option(next(iter(lists)))} takes a list only with the odds command")
    settings = settings_from({**values, **{name: listed[0] for name, listed in lists.items()}})
    record = getattr(_module(COMMANDS[command]), COMMANDS[command].record)
    own = {**values, "lists": lists}
    return settings, record(**{one.name: own[one.name] for one in dataclasses.fields(record)})


def _module(command: Command):
    """The module that runs the command, imported only when it runs."""
    return importlib.import_module(command.module, __package__)


def _run_command(command: Command, args: argparse.Namespace, prog: str) -> int:
    """Runs the command with its settings and its own options."""
    settings, options = settings_and_options(command.name, args)
    return _module(command).run(settings, options, prog)


def main(argv=None) -> int:
    with guarded_output():
        args, command = parse(sys.argv[1:] if argv is None else argv)
        code = _run(args, command)
        # A command with an exit code for it ends as a Unix tool whose reader
        # went away; the page server serves on without one.
        if reader_gone() and ExitCode.READER_GONE in COMMANDS[args.command].exit_codes:
            return ExitCode.READER_GONE
        return code


def _run(args: argparse.Namespace, command: argparse.ArgumentParser) -> int:
    """Runs the command; what it refuses, a file it cannot write and Ctrl-C
    end it here, each with its one line and exit status."""
    prog = command.prog
    try:
        return _run_command(COMMANDS[args.command], args, prog)
    except (BadInput, UnusableFolder) as problem:  # refused before anything was done
        say(f"{prog}: error: {problem}", error=True)
        return ExitCode.BAD_INPUT
    except WriteFailed as problem:
        say(f"{prog}: error: {problem}", error=True)
        return ExitCode.WRITE_FAILED
    except KeyboardInterrupt:
        say(f"\n{prog}: interrupted", error=True)
        return ExitCode.INTERRUPTED


if __name__ == "__main__":
    sys.exit(main())
