"""The session options as the commands take them: checked, refused or warned
about, and turned into the settings a session is played with.

The commands (`play_command`, `odds.command`, `page.command`) and the page's
form sessions check their options here; `cli` only parses and dispatches.
Each check reads only the options it is named after, so a command calls the
checks of the options it takes.
"""

from __future__ import annotations

import math
from argparse import Namespace
from decimal import Decimal
from fractions import Fraction

from .chips import CURRENCIES, LIMIT_KINDS, breakdown, cents, fmt, formed_amount

# Beyond these a run would practically never end: a table that stays closed
# for more than a day, or a run of misses that takes millions of spins.
MAX_LIGHT_SECONDS = 86_400
MAX_WAIT = 20

# The largest amount of money a session takes, in the currency's units. The
# strategy keeps its balance as a double rounded to the cent after every bet
# and payout, so each sum it rounds is off by at most 1.5 units in the last
# place of the largest balance; the cents survive while that stays below half
# a cent. Below 2**43 (about 8.8e12) a unit in the last place is at most 2**-9
# (0.002), so 1.5 of them stay under 0.005. Balance plus goal, with a last
# win's overshoot, must stay under that: every amount at most 10**12 keeps
# them under 2.1e12, and the cents (at most 10**14) fit the native core's
# 64-bit integers.
MAX_AMOUNT = 10**12

# The largest count or seed: the native core's 64-bit signed integers, which
# also hold the last seed of a run of sessions.
MAX_COUNT = 2**63 - 1

# The amounts that `odds` takes as comma-separated lists.
LISTABLE = ("base_unit", "balance", "goal", "loss_limit", "ladder_step")


class BadInput(Exception):
    """Options that no session can be played with; the text says why."""


def option(name: str) -> str:
    """The command-line spelling of an option's attribute name."""
    return "--" + name.replace("_", "-")


def check_single_values(args: Namespace) -> None:
    """Lists are for `odds` only."""
    for name in LISTABLE:
        if isinstance(getattr(args, name, None), list):
            raise BadInput(f"{option(name)} takes a list only with the odds command")


def check_money(args: Namespace, *, betting: bool = True) -> None:
    """--base-unit, --balance, --goal and --loss-limit. With `betting` off, a
    goal or a loss limit of 0 passes: the caller answers that no bet is allowed."""
    for name in ("base_unit", "balance", "goal", "loss_limit"):
        value = getattr(args, name)
        if value < 0:
            raise BadInput(f"{option(name)} cannot be negative (got {value})")
        if value > MAX_AMOUNT:
            raise BadInput(
                f"{option(name)} {value} is more than {MAX_AMOUNT:,}: a balance that large loses its cents in the "
                f"session's arithmetic"
            )
        if cents(value).denominator != 1:
            raise BadInput(f"{option(name)} must be a whole number of cents (got {value})")
    if args.balance == 0:
        raise BadInput("--balance must be above 0")
    if args.base_unit == 0:
        raise BadInput("--base-unit must be above 0")
    if betting and args.goal == 0:
        raise BadInput("--goal must be above 0: a session with no goal ends before its first bet")
    if betting and args.loss_limit == 0:
        raise BadInput("--loss-limit must be above 0: a session that may lose nothing never bets")
    if args.loss_limit > args.balance:
        raise BadInput(
            f"--loss-limit {args.loss_limit} is more than the balance {args.balance}: the table cannot take a stake "
            f"the account does not hold"
        )


def check_progression(args: Namespace) -> None:
    """--wait and --ladder-step."""
    if args.wait < 0:
        raise BadInput(f"--wait cannot be negative (got {args.wait})")
    if not args.ladder_step > 0:
        raise BadInput(f"--ladder-step must be above 0 (got {args.ladder_step})")
    if 2.0 + float(args.ladder_step) == 2.0:
        raise BadInput(f"--ladder-step {args.ladder_step} is too small to move the ladder from 2.0")
    if args.wait > MAX_WAIT:
        raise BadInput(
            f"--wait {args.wait}: a run of {args.wait} spins outside the scheme's numbers takes "
            f"{_spins_to_wait_for(args.wait)} spins to come; at most {MAX_WAIT} is allowed"
        )


def _spins_to_wait_for(n: int) -> str:
    """The mean number of spins until n in a row miss the scheme's 16 numbers, in words."""
    miss = 21 / 37
    if n * math.log10(1 / miss) > 300:  # more than a double holds
        return "more than 1e+300"
    return f"about {(miss**-n - 1) / (1 - miss):.1e}"


def check_count(name: str, value: int, lowest: int = 1) -> None:
    """A count or seed option: from `lowest` to what the native core holds."""
    if value < lowest:
        raise BadInput(f"{option(name)} must be at least {lowest} (got {value})")
    if value > MAX_COUNT:
        raise BadInput(f"{option(name)} {value} is more than {MAX_COUNT:,}, the most the program can count to")


def check_seeds(seed: int, sessions: int) -> None:
    """--seed, and the last seed of `sessions` sessions from it."""
    check_count("seed", seed, lowest=0)
    if seed + sessions - 1 > MAX_COUNT:
        raise BadInput(f"--seed {seed} with --sessions {sessions} runs past the largest seed, {MAX_COUNT:,}")


def check_table(args: Namespace) -> None:
    """--light-seconds, and --casino, --table and --email, which go into the
    report's mail headers, where a line break cannot go."""
    if args.light_seconds < 0:
        raise BadInput(f"--light-seconds cannot be negative (got {args.light_seconds})")
    if args.light_seconds > MAX_LIGHT_SECONDS:
        raise BadInput(
            f"--light-seconds {args.light_seconds} is more than a day ({MAX_LIGHT_SECONDS}): the table would never open"
        )
    for label, value in (("--casino", args.casino), ("--table", args.table), ("--email", args.email)):
        if not value.isprintable():
            raise BadInput(f"{label} cannot hold line breaks or other control characters (got {value!r})")


def check_sessions(args: Namespace) -> None:
    """--sessions with the options that play one session only."""
    check_count("sessions", args.sessions)
    check_seeds(args.seed, args.sessions)
    if args.sessions > 1 and (args.test_mode or args.real_time):
        raise BadInput("--test-mode and --real-time play one session; leave out --sessions")
    if args.compare_estimate and args.sessions < 2:
        raise BadInput("--compare-estimate compares with many sessions: add --sessions N")


def base_unit_warnings(args: Namespace, ladder_step=None) -> list[str]:
    """Refuses a base unit the table cannot take; warns about one its chips
    cannot form exactly, about Step-3 stakes (with `ladder_step`) they cannot
    form, and about a first bet over the loss limit."""
    currency = CURRENCIES[args.currency]
    code = args.currency
    asked = int(cents(args.base_unit))
    formed = formed_amount(breakdown(currency.chip_cents, asked))
    chips = ", ".join(str(chip) for chip in currency.chips)
    if formed == 0:
        raise BadInput(f"no chip of the table forms a base unit of {args.base_unit} {code} (chips: {chips})")
    split = LIMIT_KINDS.index("split")  # a Step-1 bet is on splits
    if asked > currency.limit_cents[split]:
        raise BadInput(
            f"a base unit of {args.base_unit} {code} is over the table's split maximum of {currency.limits[split]} "
            f"{code}"
        )
    warnings = []
    if formed != asked:
        warnings.append(
            f"warning: the table's chips ({chips}) cannot form {args.base_unit} {code} exactly; each region will hold "
            f"{fmt(formed)} "
            f"while the strategy books {args.base_unit}: the ledger check will show the difference"
        )
    if ladder_step is not None:
        warnings += _ladder_warnings(args.base_unit, ladder_step, args.currency)
    if 11 * args.base_unit > args.loss_limit:
        warnings.append(
            f"warning: one Step-1 bet (11 x {args.base_unit}) is more than the loss limit: the session will end "
            f"before its first bet"
        )
    return warnings


def _ladder_warnings(base_unit, ladder_step, code: str) -> list[str]:
    chip_step = math.gcd(*CURRENCIES[code].chip_cents)
    stake_step = _fraction_gcd(2 * cents(base_unit), cents(base_unit) * cents(ladder_step) / 100)
    if (stake_step / chip_step).denominator == 1:
        return []
    return [
        f"warning: Step-3 stakes of {base_unit} x ladder steps of {ladder_step} need "
        f"{_decimal(stake_step / 100)} {code}; "
        f"the chips form only multiples of {fmt(chip_step)} {code}: the table will hold less than the "
        f"strategy books (the ledger check names the difference)"
    ]


def chart_warnings(args: Namespace) -> list[str]:
    """--live-stats and --show-chart, which chart one session."""
    from .machine import has_display

    if args.sessions > 1 and (args.live_stats or args.show_chart):
        return ["warning: --live-stats and --show-chart chart one session: ignored with --sessions"]
    if args.show_chart and not has_display():
        return [
            "warning: --show-chart needs a display and none was found: ignored (the live chart is still saved as "
            "live_stats.png)"
        ]
    return []


def check_session(args: Namespace) -> list[str]:
    """The options of one session (amounts, wait, ladder step, table): raises
    BadInput for a session that cannot be played, returns the warnings."""
    check_money(args)
    check_progression(args)
    check_table(args)
    return base_unit_warnings(args, args.ladder_step)


def _fraction_gcd(a: Fraction, b: Fraction) -> Fraction:
    return Fraction(math.gcd(a.numerator * b.denominator, b.numerator * a.denominator), a.denominator * b.denominator)


def _decimal(value: Fraction) -> str:
    return f"{Decimal(value.numerator) / Decimal(value.denominator):g}"


def play_settings(args: Namespace):
    """The settings of a session played with the parsed options; the switches
    of the play command that another command does not take are off."""
    from .session import PlaySettings

    sessions = getattr(args, "sessions", 1)
    live_stats = getattr(args, "live_stats", False)
    show_chart = getattr(args, "show_chart", False)
    return PlaySettings(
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
        live_stats=(live_stats or show_chart) and sessions == 1,
        show_chart=show_chart and sessions == 1,
        test_mode=getattr(args, "test_mode", False),
        real_time=getattr(args, "real_time", False),
        light_seconds=float(args.light_seconds),
    )


def require_strategy() -> None:
    """Loads the strategy module, or refuses the run with the reason."""
    from .session import load_velmora

    try:
        load_velmora()
    except ImportError as problem:
        raise BadInput(
            f"the Velmora strategy module cannot be loaded ({problem}); install the project first: "
            f"pip install '.[play]'"
        ) from None
