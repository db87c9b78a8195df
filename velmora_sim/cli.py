"""velmora-play: play the Velmora strategy on the simulated table."""

from __future__ import annotations

import argparse
import math
import sys
from decimal import Decimal
from fractions import Fraction
from pathlib import Path

from . import __version__
from .chips import CURRENCIES, breakdown, cents, fmt, formed_amount
from .files import UnusableFolder, WriteFailed, run_folder

EXIT_BAD_INPUT = 2
EXIT_STRATEGY_ERROR = 3
EXIT_LEDGER_MISMATCH = 4
EXIT_WRITE_FAILED = 5
EXIT_INSTALL_FAILED = 6
EXIT_INTERRUPTED = 130

# Beyond these a run would practically never end: a table that stays closed
# for more than a day, or a run of misses that takes millions of spins.
MAX_LIGHT_SECONDS = 86_400
MAX_WAIT = 20

EXIT_STATUS_TEXT = (
    "Exit status: 0 played, every cent between the strategy's balance and the table's account explained; "
    "2 bad arguments or an unusable --out folder (one line, nothing played); "
    "3 the strategy stopped with an error; "
    "4 the strategy's balance and the table's account differ without explanation (in any session); "
    "5 a file could not be written (the line names it; no half-written file is left); "
    "6 with --page: the installer did not patch the page (what it printed is shown); "
    "130 interrupted by Ctrl-C, or q (or end of input) in --test-mode: the table's state, or the summary of the "
    "sessions finished so far, is printed."
)

OUTCOME_TEXT = (
    'Outcomes: "Won" (up by the goal), "Tied" (back at the start), "Table Limit" (any other stop: mostly a next stake '
    "that could cross the loss limit, sometimes one above the table's maximum; the report says which), "
    '"Lost" (below the loss limit: practically never, since the strategy stops before a bet that could cross it).'
)


class BadInput(Exception):
    """Session arguments that no session can be played with."""


class _Parser(argparse.ArgumentParser):
    def error(self, message):  # one line, no usage dump
        self.exit(EXIT_BAD_INPUT, f"{self.prog}: error: {message} (see --help)\n")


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


def _amounts(text: str):
    """An amount, or (for --odds) a comma-separated list of amounts."""
    if "," not in text:
        return _amount(text)
    parts = [part.strip() for part in text.split(",")]
    if not all(parts):
        raise argparse.ArgumentTypeError(f"{text!r} has an empty entry: give numbers separated by commas")
    return [_amount(part) for part in parts]


def _whole(text: str) -> int:
    try:
        return int(text)
    except ValueError:
        raise argparse.ArgumentTypeError(f"{text!r} is not a whole number") from None


def build_parser() -> argparse.ArgumentParser:
    parser = _Parser(
        prog="velmora-play",
        description=(
            "Play the Velmora roulette strategy on a simulated casino table. The table spins a seeded wheel, "
            "takes the strategy's chips, pays winning bets and keeps your account; a session of hours plays in "
            "seconds. The strategy's [VL] lines and the table's round-by-round events are printed, then the "
            "session report (with the reason the session stopped), a ledger check (the strategy's balance against "
            "the table's account, every difference with its cause) and the files written."
        ),
        epilog=(
            "Amounts are in the table's currency. Example: velmora-play --base-unit 1 --balance 500 --goal 50 "
            "--loss-limit 200 --seed 3. "
            "Each run writes into a new sub-folder of --out named after its date, time and seed. "
            f"{OUTCOME_TEXT} {EXIT_STATUS_TEXT}"
        ),
    )
    parser.add_argument("--version", action="version", version=f"%(prog)s {__version__}")
    money = parser.add_argument_group("the session")
    money.add_argument(
        "--base-unit",
        type=_amounts,
        default=1,
        metavar="AMOUNT",
        help=(
            "your stake on each bet region: Step 1 covers 11 splits, Step 2 adds 16 numbers, Step 3 adds 4 corners at "
            "base unit x ladder (default: %(default)s)"
        ),
    )
    money.add_argument(
        "--balance",
        type=_amounts,
        default=500,
        metavar="AMOUNT",
        help="your bankroll at the start (default: %(default)s)",
    )
    money.add_argument(
        "--goal",
        type=_amounts,
        default=50,
        metavar="AMOUNT",
        help="the session stops once you are this much up (default: %(default)s)",
    )
    money.add_argument(
        "--loss-limit",
        type=_amounts,
        default=200,
        metavar="AMOUNT",
        help=(
            "the session stops before a bet that could take you more than this much below your starting balance "
            "(default: %(default)s)"
        ),
    )
    money.add_argument(
        "--wait",
        type=_whole,
        default=0,
        metavar="N",
        help=(
            "before betting, and after every reset, wait for N spins in a row outside the scheme's numbers; 0 bets at "
            "once (default: %(default)s)"
        ),
    )
    money.add_argument(
        "--ladder-step",
        type=_amounts,
        default=1.0,
        metavar="X",
        help=(
            "Step 3 stakes base unit x ladder; the ladder starts at 2, climbs by this step after each loss and comes "
            "down by it after a win that leaves you below your peak (default: %(default)s)"
        ),
    )
    place = parser.add_argument_group("the table")
    place.add_argument(
        "--casino", default="Simulated Casino", help="casino name shown in the report (default: %(default)s)"
    )
    place.add_argument("--table", default="Roulette 1", help="table name shown in the report (default: %(default)s)")
    place.add_argument(
        "--currency",
        type=str.upper,
        default="EUR",
        choices=sorted(CURRENCIES),
        metavar="CODE",
        help="account currency, in any letter case; sets the chips and limits (%(choices)s; default: %(default)s)",
    )
    place.add_argument(
        "--seed",
        type=_whole,
        default=3,
        help="seed of the wheel: the same seed plays the same session (default: %(default)s)",
    )
    place.add_argument(
        "--light-seconds",
        type=_amount,
        default=0,
        metavar="S",
        help="the table is not ready for the first S seconds (default: %(default)s)",
    )
    run = parser.add_argument_group("the run")
    run.add_argument(
        "--out",
        type=Path,
        default=Path("out/velmora-play"),
        metavar="FOLDER",
        help="where each run's folder of records, e-mail and charts goes (default: %(default)s)",
    )
    run.add_argument(
        "--email",
        default="player@example.com",
        metavar="ADDRESS",
        help="recipient written into the session report (nothing is sent; default: %(default)s)",
    )
    run.add_argument(
        "--live-stats",
        action="store_true",
        help="feed the live statistics chart during the session (saved as live_stats.png; one session only)",
    )
    run.add_argument(
        "--show-chart",
        action="store_true",
        help="also open the live chart in a window at the end (needs a display; one session only)",
    )
    run.add_argument(
        "--test-mode",
        action="store_true",
        help="you type each spin's result in the terminal instead of the wheel spinning; q, quit or end of input stops",
    )
    run.add_argument(
        "--real-time",
        action="store_true",
        help="keep the real pauses and round times (a session takes as long as at a real table)",
    )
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
    page = parser.add_argument_group("the host page")
    page.add_argument(
        "--page",
        action="store_true",
        help="install the strategy into a copy of a stand-in host settings page and serve it on 127.0.0.1 (a free "
        "port; the address is printed): each submit of its form writes the host's settings file and plays one "
        "session that reads it (wait and ladder step from the form; seeds SEED, SEED+1, ...); Ctrl-C stops (exit 130)",
    )
    odds = parser.add_argument_group("exact odds")
    odds.add_argument(
        "--odds",
        action="store_true",
        help="compute the exact odds of the session settings instead of playing; --base-unit, --balance, --goal, "
        "--loss-limit and --ladder-step then take comma-separated lists, and every combination is compared",
    )
    odds.add_argument("--json", action="store_true", help="with --odds: print one JSON object")
    odds.add_argument(
        "--max-states",
        type=_whole,
        default=None,
        metavar="N",
        help="with --odds: the most states an exact solve holds at once (default: what fits in 1 GB, shared by "
        "the processes of a sweep); a state is a session's balance, peak (highest balance so far), step and "
        "ladder before a spin, or a final balance; the solver holds one peak's states at a time, and a setting "
        "with a peak of more states is sampled instead",
    )
    return parser


def validate(args) -> list[str]:
    """Raises BadInput for impossible sessions; returns warnings for odd ones."""
    _check_amounts(args)
    _check_names(args)
    _check_run(args)
    return _base_unit_warnings(args) + _run_warnings(args)


def _check_amounts(args) -> None:
    for name in ("base_unit", "balance", "goal", "loss_limit"):
        value = getattr(args, name)
        label = "--" + name.replace("_", "-")
        if value < 0:
            raise BadInput(f"{label} cannot be negative (got {value})")
        if cents(value).denominator != 1:
            raise BadInput(f"{label} must be a whole number of cents (got {value})")
    if args.balance == 0:
        raise BadInput("--balance must be above 0")
    if args.base_unit == 0:
        raise BadInput("--base-unit must be above 0")
    if args.goal == 0:
        raise BadInput("--goal must be above 0: a session with no goal ends before its first bet")
    if args.loss_limit == 0:
        raise BadInput("--loss-limit must be above 0: a session that may lose nothing never bets")
    if args.loss_limit > args.balance:
        raise BadInput(
            f"--loss-limit {args.loss_limit} is more than the balance {args.balance}: the table cannot take a stake "
            f"the account does not hold"
        )
    if args.wait < 0:
        raise BadInput(f"--wait cannot be negative (got {args.wait})")
    if not args.ladder_step > 0:
        raise BadInput(f"--ladder-step must be above 0 (got {args.ladder_step})")
    if 2.0 + float(args.ladder_step) == 2.0:
        raise BadInput(f"--ladder-step {args.ladder_step} is too small to move the ladder from 2.0")
    if args.light_seconds < 0:
        raise BadInput(f"--light-seconds cannot be negative (got {args.light_seconds})")
    if args.light_seconds > MAX_LIGHT_SECONDS:
        raise BadInput(
            f"--light-seconds {args.light_seconds} is more than a day ({MAX_LIGHT_SECONDS}): the table would never open"
        )
    if args.wait > MAX_WAIT:
        raise BadInput(
            f"--wait {args.wait}: a run of {args.wait} spins outside the scheme's numbers takes about "
            f"{_spins_to_wait_for(args.wait):.1e} spins to come; at most {MAX_WAIT} is allowed"
        )


def _spins_to_wait_for(n: int) -> float:
    """The mean number of spins until n in a row miss the scheme's 16 numbers."""
    miss = 21 / 37
    try:
        return (miss**-n - 1) / (1 - miss)
    except OverflowError:  # beyond about 1,250 spins in a row: more than a double holds
        return math.inf


def _check_names(args) -> None:
    # They go into the report's mail headers, where a line break cannot go.
    for label, value in (("--casino", args.casino), ("--table", args.table), ("--email", args.email)):
        if not value.isprintable():
            raise BadInput(f"{label} cannot hold line breaks or other control characters (got {value!r})")


def _check_run(args) -> None:
    if args.sessions < 1:
        raise BadInput(f"--sessions must be at least 1 (got {args.sessions})")
    if args.sessions > 1 and (args.test_mode or args.real_time):
        raise BadInput("--test-mode and --real-time play one session; leave out --sessions")
    if args.compare_estimate and args.sessions < 2:
        raise BadInput("--compare-estimate compares with many sessions: add --sessions N")
    if getattr(args, "max_states", None) is not None:
        from .odds.solve import max_states_problem

        problem = max_states_problem(args.max_states)
        if problem:
            raise BadInput(problem)


def _base_unit_warnings(args) -> list[str]:
    currency = CURRENCIES[args.currency]
    code = args.currency
    asked = int(cents(args.base_unit))
    formed = formed_amount(breakdown(currency.chip_cents, asked))
    chips = ", ".join(str(chip) for chip in currency.chips)
    if formed == 0:
        raise BadInput(f"no chip of the table forms a base unit of {args.base_unit} {code} (chips: {chips})")
    if asked > currency.limit_cents[1]:
        raise BadInput(
            f"a base unit of {args.base_unit} {code} is over the table's split maximum of {currency.limits[1]} {code}"
        )
    warnings = []
    if formed != asked:
        warnings.append(
            f"warning: the table's chips ({chips}) cannot form {args.base_unit} {code} exactly; each region will hold "
            f"{fmt(formed)} "
            f"while the strategy books {args.base_unit}: the ledger check will show the difference"
        )
    chip_step = math.gcd(*currency.chip_cents)
    stake_step = _fraction_gcd(2 * cents(args.base_unit), cents(args.base_unit) * cents(args.ladder_step) / 100)
    if (stake_step / chip_step).denominator != 1:
        warnings.append(
            f"warning: Step-3 stakes of {args.base_unit} x ladder steps of {args.ladder_step} need "
            f"{_decimal(stake_step / 100)} {code}; "
            f"the chips form only multiples of {fmt(chip_step)} {code}: the table will hold less than the strategy "
            f"books "
            "(the ledger check names the difference)"
        )
    if 11 * args.base_unit > args.loss_limit:
        warnings.append(
            f"warning: one Step-1 bet (11 x {args.base_unit}) is more than the loss limit: the session will end "
            f"before its first bet"
        )
    return warnings


def _run_warnings(args) -> list[str]:
    from .chart import display_available

    warnings = []
    if args.sessions > 1 and (args.live_stats or args.show_chart):
        warnings.append("warning: --live-stats and --show-chart chart one session: ignored with --sessions")
    elif args.show_chart and not display_available():
        warnings.append(
            "warning: --show-chart needs a display and none was found: ignored (the live chart is still saved as "
            "live_stats.png)"
        )
    return warnings


def _fraction_gcd(a: Fraction, b: Fraction) -> Fraction:
    return Fraction(math.gcd(a.numerator * b.denominator, b.numerator * a.denominator), a.denominator * b.denominator)


def _decimal(value: Fraction) -> str:
    return f"{Decimal(value.numerator) / Decimal(value.denominator):g}"


def settings_from(args):
    from .session import SessionSettings

    return SessionSettings(
        base_unit=args.base_unit,
        balance=args.balance,
        goal=args.goal,
        loss_limit=args.loss_limit,
        wait=args.wait,
        ladder_step=float(args.ladder_step),
        casino=args.casino,
        table=args.table,
        currency=args.currency,
        seed=args.seed,
        to_addr=args.email,
        live_stats=(args.live_stats or args.show_chart) and args.sessions == 1,
        show_chart=args.show_chart and args.sessions == 1,
        test_mode=args.test_mode,
        real_time=args.real_time,
        light_seconds=float(args.light_seconds),
    )


def _print_lines(lines, stream=None, indent="") -> None:
    for line in lines:
        print(f"{indent}{line}", file=stream or sys.stdout)


def _play_one(settings, folder: Path) -> int:
    from .session import play, table_state

    print(f"Velmora at {settings.casino}, {settings.table}: {settings.describe()}, seed {settings.seed}", flush=True)
    run = play(settings, folder)
    if run.interrupted:
        print(f"\nInterrupted ({run.interrupted}): the session was stopped before it ended", file=sys.stderr)
        _print_lines(table_state(run), sys.stderr, "  ")
        return EXIT_INTERRUPTED
    if isinstance(run.error, WriteFailed):
        print(f"velmora-play: error: {run.error}", file=sys.stderr)
        return EXIT_WRITE_FAILED
    if run.error is not None:
        print(f"\nThe strategy stopped with an error: {type(run.error).__name__}: {run.error}", file=sys.stderr)
        _print_lines(table_state(run) + run.ledger.lines(), sys.stderr, "  ")
        print("  (traceback follows)", file=sys.stderr)
        print(run.error_trace.rstrip(), file=sys.stderr)
        return EXIT_STRATEGY_ERROR
    print()
    if run.records.mails:
        mail = run.records.mails[-1]
        print(f"Session report (the e-mail to {mail['To']}):")
        print(mail.get_content().rstrip())
    if run.outcome == "Table Limit":
        print(f"\n{OUTCOME_TEXT}")
    print()
    _print_lines(run.ledger.lines())
    if run.table.on_table():
        _print_lines(table_state(run), indent="  ")
    print(f"\nFiles written (in {folder}):")
    _print_lines(run.files, indent="  ")
    return 0 if run.ledger.agrees else EXIT_LEDGER_MISMATCH


def _play_many(settings, count: int, compare: bool, folder: Path) -> int:
    from . import many

    played = many.play_many(settings, count)
    extra = []
    if compare and played.summaries and not played.interrupted:
        estimate = many.built_in_estimate(settings)  # its "Please wait" line comes before the results
        extra = many.estimate_lines(estimate, played.summaries)
    _print_lines(many.report_lines(played) + extra)
    if played.summaries:
        written = [many.write_csv(folder / "many_sessions.csv", played)]
        png = many.write_histogram(folder / "many_sessions.png", played)
        if png is None:
            print("[chart] matplotlib is not installed: no histogram drawn (pip install '.[play]')")
        else:
            written.append(png)
        print(f"\nFiles written (in {folder}):")
        _print_lines(written, indent="  ")
    if played.interrupted:
        return EXIT_INTERRUPTED
    if any(s.error for s in played.summaries):
        return EXIT_STRATEGY_ERROR
    return 0 if all(s.ledger_agrees for s in played.summaries) else EXIT_LEDGER_MISMATCH


def strategy_loads(prog: str) -> bool:
    """Loads the strategy module, or says in one line why it cannot be."""
    try:
        from .session import load_velmora

        load_velmora()
    except ImportError as problem:
        print(
            f"{prog}: error: the Velmora strategy module cannot be loaded ({problem}); install the project "
            f"first: pip install '.[play]'",
            file=sys.stderr,
        )
        return False
    return True


def _run(parser, args) -> int:
    from .odds.sweep import listed

    if args.page:
        from .page.command import run

        return run(args, parser)
    if args.odds:
        from .odds.command import run

        return run(args, parser.prog)
    if listed(args):
        parser.error(f"--{listed(args)[0].replace('_', '-')} takes a list only with --odds")
    try:
        warnings = validate(args)
    except BadInput as problem:
        print(f"{parser.prog}: error: {problem}", file=sys.stderr)
        return EXIT_BAD_INPUT
    if not strategy_loads(parser.prog):
        return EXIT_BAD_INPUT
    seeds = f"seed{args.seed}" if args.sessions == 1 else f"seeds{args.seed}-{args.seed + args.sessions - 1}"
    try:
        folder = run_folder(args.out, seeds)
    except UnusableFolder as problem:
        print(f"{parser.prog}: error: {problem}", file=sys.stderr)
        return EXIT_BAD_INPUT
    _print_lines(warnings, sys.stderr)
    settings = settings_from(args)
    if args.sessions > 1:
        return _play_many(settings, args.sessions, args.compare_estimate, folder)
    return _play_one(settings, folder)


def main(argv=None) -> int:
    parser = build_parser()
    try:
        args = parser.parse_args(argv)
        return _run(parser, args)
    except WriteFailed as problem:
        print(f"{parser.prog}: error: {problem}", file=sys.stderr)
        return EXIT_WRITE_FAILED
    except KeyboardInterrupt:
        print(f"\n{parser.prog}: interrupted", file=sys.stderr)
        return EXIT_INTERRUPTED


if __name__ == "__main__":
    sys.exit(main())
