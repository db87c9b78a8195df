"""velmora-play: play the Velmora strategy on the simulated table."""

from __future__ import annotations

import argparse
import math
import sys
from pathlib import Path

from .chips import CURRENCIES, breakdown, cents, fmt, formed_amount

EXIT_BAD_INPUT = 2
EXIT_STRATEGY_ERROR = 3
EXIT_LEDGER_MISMATCH = 4
EXIT_INTERRUPTED = 130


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
            "session report, a ledger check (the strategy's balance against the table's account) and the files written."
        ),
        epilog=(
            "Amounts are in the table's currency. Example: velmora-play --base-unit 1 --balance 500 --goal 50 --loss-limit 200 --seed 3. "
            "Exit status: 0 played (books agree), 2 bad arguments, 3 the strategy stopped with an error, "
            "4 the strategy's balance and the table's account differ without explanation (in any session)."
        ),
    )
    money = parser.add_argument_group("the session")
    money.add_argument("--base-unit", type=_amounts, default=1, metavar="AMOUNT", help="your stake on each bet region: Step 1 covers 11 splits, Step 2 adds 16 numbers, Step 3 adds 4 corners at base unit x ladder (default: %(default)s)")
    money.add_argument("--balance", type=_amounts, default=500, metavar="AMOUNT", help="your bankroll at the start (default: %(default)s)")
    money.add_argument("--goal", type=_amounts, default=50, metavar="AMOUNT", help="the session stops once you are this much up (default: %(default)s)")
    money.add_argument("--loss-limit", type=_amounts, default=200, metavar="AMOUNT", help="the session stops before a bet that could take you more than this much below your starting balance (default: %(default)s)")
    money.add_argument("--wait", type=_whole, default=0, metavar="N", help="before betting, and after every reset, wait for N spins in a row outside the scheme's numbers; 0 bets at once (default: %(default)s)")
    money.add_argument("--ladder-step", type=_amounts, default=1.0, metavar="X", help="Step 3 stakes base unit x ladder; the ladder starts at 2, climbs by this step after each loss and comes down by it after a win that leaves you below your peak (default: %(default)s)")
    place = parser.add_argument_group("the table")
    place.add_argument("--casino", default="Simulated Casino", help="casino name shown in the report (default: %(default)s)")
    place.add_argument("--table", default="Roulette 1", help="table name shown in the report (default: %(default)s)")
    place.add_argument("--currency", default="EUR", choices=sorted(CURRENCIES), metavar="CODE", help="account currency; sets the chips and limits (%(choices)s; default: %(default)s)")
    place.add_argument("--seed", type=_whole, default=3, help="seed of the wheel: the same seed plays the same session (default: %(default)s)")
    place.add_argument("--light-seconds", type=_amount, default=0, metavar="S", help="the table is not ready for the first S seconds (default: %(default)s)")
    run = parser.add_argument_group("the run")
    run.add_argument("--out", type=Path, default=Path("out/velmora-play"), metavar="FOLDER", help="where the records, the e-mail and the charts go (default: %(default)s)")
    run.add_argument("--email", default="player@example.com", metavar="ADDRESS", help="recipient written into the session report (nothing is sent; default: %(default)s)")
    run.add_argument("--live-stats", action="store_true", help="feed the live statistics chart during the session (saved as live_stats.png)")
    run.add_argument("--show-chart", action="store_true", help="also open the live chart in a window at the end (needs a display)")
    run.add_argument("--test-mode", action="store_true", help="you type each spin's result in the terminal instead of the wheel spinning")
    run.add_argument("--real-time", action="store_true", help="keep the real pauses and round times (a session takes as long as at a real table)")
    run.add_argument("--sessions", type=_whole, default=1, metavar="N", help="play N independent sessions (seeds SEED, SEED+1, ...) and print the statistics")
    run.add_argument("--compare-estimate", action="store_true", help="with --sessions: also show the strategy module's built-in estimate of reaching the goal")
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
        help="with --odds: the most states of an exact solve (default: what fits in 2 GB); "
        "beyond it the odds are sampled",
    )
    return parser


def validate(args) -> list[str]:
    """Raises BadInput for impossible sessions; returns warnings for odd ones."""
    currency = CURRENCIES[args.currency]
    code = args.currency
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
        raise BadInput(f"--loss-limit {args.loss_limit} is more than the balance {args.balance}: the table cannot take a stake the account does not hold")
    if args.wait < 0:
        raise BadInput(f"--wait cannot be negative (got {args.wait})")
    if not args.ladder_step > 0:
        raise BadInput(f"--ladder-step must be above 0 (got {args.ladder_step})")
    if args.sessions < 1:
        raise BadInput(f"--sessions must be at least 1 (got {args.sessions})")
    if args.light_seconds < 0:
        raise BadInput(f"--light-seconds cannot be negative (got {args.light_seconds})")
    if args.sessions > 1 and (args.test_mode or args.real_time):
        raise BadInput("--test-mode and --real-time play one session; leave out --sessions")
    if args.compare_estimate and args.sessions < 2:
        raise BadInput("--compare-estimate compares with many sessions: add --sessions N")
    asked = int(cents(args.base_unit))
    formed = formed_amount(breakdown(currency.chip_cents, asked))
    chips = ", ".join(str(chip) for chip in currency.chips)
    if formed == 0:
        raise BadInput(f"no chip of the table forms a base unit of {args.base_unit} {code} (chips: {chips})")
    if asked > currency.limit_cents[1]:
        raise BadInput(f"a base unit of {args.base_unit} {code} is over the table's split maximum of {currency.limits[1]} {code}")
    warnings = []
    if formed != asked:
        warnings.append(
            f"warning: the table's chips ({chips}) cannot form {args.base_unit} {code} exactly; each region will hold {fmt(formed)} "
            f"while the strategy books {args.base_unit}: the ledger check will show the difference"
        )
    if cents(args.base_unit) * cents(args.ladder_step) % 100:
        warnings.append(
            f"warning: base unit x ladder step ({args.base_unit} x {args.ladder_step}) is not a whole number of cents; "
            "Step-3 stakes are placed rounded to cents but booked unrounded by the strategy"
        )
    if 11 * args.base_unit > args.loss_limit:
        warnings.append(f"warning: one Step-1 bet (11 x {args.base_unit}) is more than the loss limit: the session will end before its first bet")
    return warnings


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
        live_stats=args.live_stats or args.show_chart,
        show_chart=args.show_chart,
        test_mode=args.test_mode,
        real_time=args.real_time,
        light_seconds=float(args.light_seconds),
    )


def _play_one(settings, folder: Path) -> int:
    from .session import play, table_state

    print(
        f"Velmora at {settings.casino}, {settings.table}: base unit {settings.base_unit} {settings.currency}, balance {settings.balance}, "
        f"goal +{settings.goal}, loss limit -{settings.loss_limit}, wait {settings.wait}, ladder step {settings.ladder_step}, seed {settings.seed}",
        flush=True,
    )
    run = play(settings, folder)
    if isinstance(run.error, KeyboardInterrupt):
        print("\nInterrupted: the session was stopped before it ended", file=sys.stderr)
        for line in table_state(run):
            print(f"  {line}", file=sys.stderr)
        return EXIT_INTERRUPTED
    if run.error is not None:
        print(f"\nThe strategy stopped with an error: {type(run.error).__name__}: {run.error}", file=sys.stderr)
        for line in table_state(run):
            print(f"  {line}", file=sys.stderr)
        for line in run.ledger.lines():
            print(f"  {line}", file=sys.stderr)
        print("  (traceback follows)", file=sys.stderr)
        print(run.error_trace.rstrip(), file=sys.stderr)
        return EXIT_STRATEGY_ERROR
    print()
    if run.records.mails:
        mail = run.records.mails[-1]
        print(f"Session report (the e-mail to {mail['To']}):")
        print(mail.get_content().rstrip())
    print()
    for line in run.ledger.lines():
        print(line)
    if run.table.on_table():
        for line in table_state(run):
            print(f"  {line}")
    print()
    print("Files written:")
    for path in run.files:
        print(f"  {path}")
    return 0 if run.ledger.agrees else EXIT_LEDGER_MISMATCH


def _play_many(settings, count: int, compare: bool, folder: Path) -> int:
    from . import many

    summaries = many.play_many(settings, count, progress=True)
    lines = many.report_lines(summaries, settings)
    if compare:
        lines += many.estimate_lines(settings, summaries)
    print("\n".join(lines))
    written = [many.write_csv(folder / "many_sessions.csv", summaries)]
    png = many.write_histogram(folder / "many_sessions.png", summaries, settings)
    if png is None:
        print("[chart] matplotlib is not installed: no histogram drawn (pip install '.[play]')")
    else:
        written.append(png)
    print("\nFiles written:")
    for path in written:
        print(f"  {path}")
    if any(s.error for s in summaries):
        return EXIT_STRATEGY_ERROR
    return 0 if all(s.ledger_agrees for s in summaries) else EXIT_LEDGER_MISMATCH


def main(argv=None) -> int:
    parser = build_parser()
    args = parser.parse_args(argv)
    from .odds.sweep import listed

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
    try:
        from .session import load_velmora

        load_velmora()
    except ImportError as problem:
        print(f"{parser.prog}: error: the Velmora strategy module cannot be loaded ({problem}); install the project first: pip install '.[play]'", file=sys.stderr)
        return EXIT_BAD_INPUT
    for warning in warnings:
        print(warning, file=sys.stderr)
    settings = settings_from(args)
    if args.sessions > 1:
        return _play_many(settings, args.sessions, args.compare_estimate, args.out)
    return _play_one(settings, args.out)


if __name__ == "__main__":
    sys.exit(main())
