"""What one session is played or solved with: the settings, their defaults
and help, their checks, and the forms their consumers take them in.

Every command builds its settings here, through `settings_from`: the command
line (in `cli`), each submit of the page's form (`for_form`) and each
combination of a sweep's lists. The checks refuse a session that cannot be
played with BadInput, in one line, and return the warnings about one that
plays differently from what was asked. A check reads only the settings it is
named after, so a command calls the checks of the options it takes.

The settings are built with the values as they were typed (an integer stays
an integer), so that a refusal shows what was typed; `as_played` gives them
as a session takes them once they have passed.
"""

from __future__ import annotations

import math
from collections.abc import Callable, Mapping
from dataclasses import dataclass, field, fields
from decimal import Decimal
from fractions import Fraction

from . import _odds
from .account import fraction_gcd, largest_gain_per_spin
from .chips import CURRENCIES, LIMIT_KINDS, breakdown, cents, fmt, formed_amount

# Beyond these a run would practically never end: a table that stays closed
# for more than a day, or a run of misses that takes millions of spins.
MAX_LIGHT_SECONDS = 86_400
MAX_WAIT = 20

# A wait that takes longer than this to come, in spins, makes sessions of
# many thousands of rounds: the warning before play says how long.
LONG_WAIT_SPINS = 1_000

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

# The chance that a result is none of the scheme's numbers: what the wait counts.
MISS = (_odds.POCKETS - len(_odds.STRAIGHTS)) / _odds.POCKETS

# Indices of the table maximums that the scheme and bold play consult.
_STRAIGHT, _SPLIT, _CORNER, _EVEN = map(LIMIT_KINDS.index, ("straight_up", "split", "corner", "even_chance"))

_REGIONS = _odds.REGIONS_AT_STEP


class BadInput(Exception):
    """Settings or options that no session can be played with; the text says why."""


def option(name: str) -> str:
    """The command-line spelling of a setting's or option's name."""
    return "--" + name.replace("_", "-")


# The page's form names its two fields in words; every other setting comes
# from the command line and keeps its option's spelling.
_FORM_WORDS = {"wait": "wait", "ladder_step": "ladder step"}


def form_word(name: str) -> str:
    """How a refusal of a page session names a setting."""
    return _FORM_WORDS.get(name, option(name))


def _setting(default, help_text: str):
    return field(default=default, metadata={"help": help_text})


@dataclass(frozen=True)
class Settings:
    """Everything one session is played or solved with: the strategy's
    arguments, its wait and ladder step, the table, the seed and how the run
    shows itself. (The strategy module's own session settings are only the
    wait and the ladder step it reads.)"""

    base_unit: float = _setting(
        1,
        f"your stake on each bet region: Step 1 covers {_REGIONS[1]} splits, Step 2 adds {_REGIONS[2] - _REGIONS[1]} "
        f"numbers, Step 3 adds {_REGIONS[3] - _REGIONS[2]} corners at base unit x ladder",
    )
    balance: float = _setting(500, "your bankroll at the start")
    goal: float = _setting(50, "the session stops once you are this much up")
    loss_limit: float = _setting(
        200, "the session stops before a bet that could take you more than this much below your starting balance"
    )
    currency: str = _setting(
        "EUR", "account currency, in any letter case; sets the chips and limits (%(choices)s; default: %(default)s)"
    )
    wait: int = _setting(
        0,
        "before betting, and after every reset, wait for N spins in a row outside the scheme's numbers; 0 bets at once",
    )
    ladder_step: float = _setting(
        1.0,
        f"Step 3 stakes base unit x ladder; the ladder starts at {_odds.LADDER_START:g}, climbs by the ladder step "
        "after each loss and comes down by the ladder step after a win that leaves you below your peak",
    )
    casino: str = _setting("Simulated Casino", "casino name shown in the report")
    table: str = _setting("Roulette 1", "table name shown in the report")
    email: str = _setting(
        "player@example.com", "recipient written into the session report (nothing is sent; default: %(default)s)"
    )
    seed: int | None = _setting(3, "seed of the wheel: the same seed plays the same session")
    light_seconds: float = _setting(0, "the table is not ready for the first S seconds")
    live_stats: bool = _setting(
        False, "feed the live statistics chart during the session (saved as live_stats.png; not with --sessions)"
    )
    show_chart: bool = _setting(
        False, "also open the live chart in a window at the end (needs a display; one session only)"
    )
    test_mode: bool = _setting(
        False,
        "you type each spin's result in the terminal instead of the wheel spinning; q, quit or end of input stops",
    )
    real_time: bool = _setting(
        False, "keep the real pauses and round times (a session takes as long as at a real table)"
    )
    betting_seconds: float = 15.0
    spin_seconds: float = 10.0
    # The session takes its wait and ladder step from the host's settings file
    # (`number` = 0), as a session started from the host's form does. `wait`
    # and `ladder_step` must then hold what the strategy's parser makes of the
    # file: the books and the report are kept with them.
    from_settings_file: bool = False

    def describe(self) -> str:
        return (
            f"base unit {self.base_unit} {self.currency}, balance {self.balance}, goal +{self.goal}, loss limit "
            f"-{self.loss_limit}, wait {self.wait}, ladder step {self.ladder_step}"
        )

    def as_played(self) -> Settings:
        """These settings as a session takes them: the ladder step and the
        table's light seconds as the floats the strategy and the host hold."""
        changes = {"ladder_step": float(self.ladder_step), "light_seconds": float(self.light_seconds)}
        return settings_from({**self.values(), **changes})

    # The checks.

    def check_money(self, *, betting: bool = True) -> None:
        """--base-unit, --balance, --goal and --loss-limit. With `betting` off, a
        goal or a loss limit of 0 passes: the caller answers that no bet is allowed."""
        for name in ("base_unit", "balance", "goal", "loss_limit"):
            value = getattr(self, name)
            if value < 0:
                raise BadInput(f"{option(name)} cannot be negative (got {value})")
            if value > MAX_AMOUNT:
                raise BadInput(
                    f"{option(name)} {value} is more than {MAX_AMOUNT:,}: a balance that large loses its cents in "
                    f"the session's arithmetic"
                )
            if cents(value).denominator != 1:
                raise BadInput(f"{option(name)} must be a whole number of cents (got {value})")
        if self.balance == 0:
            raise BadInput("--balance must be above 0")
        if self.base_unit == 0:
            raise BadInput("--base-unit must be above 0")
        if betting and self.goal == 0:
            raise BadInput("--goal must be above 0: a session with no goal ends before its first bet")
        if betting and self.loss_limit == 0:
            raise BadInput("--loss-limit must be above 0: a session that may lose nothing never bets")
        if self.loss_limit > self.balance:
            raise BadInput(
                f"--loss-limit {self.loss_limit} is more than the balance {self.balance}: the table cannot take a "
                f"stake the account does not hold"
            )

    def check_progression(self, named: Callable[[str], str] = option) -> None:
        """The wait and the ladder step, each called what `named` calls it."""
        wait, ladder_step = named("wait"), named("ladder_step")
        if self.wait < 0:
            raise BadInput(f"{wait} cannot be negative (got {self.wait})")
        if not self.ladder_step > 0:
            raise BadInput(f"{ladder_step} must be above 0 (got {self.ladder_step})")
        start = _odds.LADDER_START
        if start + float(self.ladder_step) == start:
            raise BadInput(f"{ladder_step} {self.ladder_step} is too small to move the ladder from {start}")
        if self.wait > MAX_WAIT:
            raise BadInput(
                f"{wait} {self.wait}: a run of {self.wait} spins outside the scheme's numbers takes "
                f"{_spins_in_words(self.wait)} spins to come; at most {MAX_WAIT} is allowed"
            )

    def check_table(self) -> None:
        """--light-seconds, and --casino, --table and --email, which go into the
        report's mail headers, where a line break cannot go."""
        if self.light_seconds < 0:
            raise BadInput(f"--light-seconds cannot be negative (got {self.light_seconds})")
        if self.light_seconds > MAX_LIGHT_SECONDS:
            raise BadInput(
                f"--light-seconds {self.light_seconds} is more than a day ({MAX_LIGHT_SECONDS}): the table would "
                f"never open"
            )
        for name in ("casino", "table", "email"):
            value = getattr(self, name)
            if not value.isprintable():
                raise BadInput(f"{option(name)} cannot hold line breaks or other control characters (got {value!r})")

    def base_unit_warnings(self, *, with_ladder_step: bool = True) -> list[str]:
        """Refuses a base unit the table cannot take; warns about one its chips
        cannot form exactly, about Step-3 stakes (`with_ladder_step`) they cannot
        form, and about a first bet over the loss limit."""
        currency = CURRENCIES[self.currency]
        code = self.currency
        asked = int(cents(self.base_unit))
        formed = formed_amount(breakdown(currency.chip_cents, asked))
        chips = ", ".join(str(chip) for chip in currency.chips)
        if formed == 0:
            raise BadInput(f"no chip of the table forms a base unit of {self.base_unit} {code} (chips: {chips})")
        if asked > currency.limit_cents[_SPLIT]:  # a Step-1 bet is on splits
            raise BadInput(
                f"a base unit of {self.base_unit} {code} is over the table's split maximum of "
                f"{currency.limits[_SPLIT]} {code}"
            )
        warnings = []
        if formed != asked:
            warnings.append(
                f"warning: the table's chips ({chips}) cannot form {self.base_unit} {code} exactly; each region will "
                f"hold {fmt(formed)} "
                f"while the strategy books {self.base_unit}: the ledger check will show the difference"
            )
        if with_ladder_step:
            warnings += self._ladder_step_warnings()
        first_bet = _REGIONS[1]
        if first_bet * self.base_unit > self.loss_limit:
            warnings.append(
                f"warning: one Step-1 bet ({first_bet} x {self.base_unit}) is more than the loss limit: the session "
                f"will end before its first bet"
            )
        return warnings

    def _ladder_step_warnings(self) -> list[str]:
        code = self.currency
        chip_step = math.gcd(*CURRENCIES[code].chip_cents)
        unit = cents(self.base_unit)
        # Step-3 stakes are base unit x ladder: the ladder's start, then moved by ladder steps
        stake_step = fraction_gcd(Fraction(_odds.LADDER_START) * unit, unit * cents(self.ladder_step) / 100)
        if (stake_step / chip_step).denominator == 1:
            return []
        per_spin = math.ceil(largest_gain_per_spin(self.base_unit, self.ladder_step, code))
        return [
            f"warning: Step-3 stakes of {self.base_unit} x ladder steps of {self.ladder_step} need "
            f"{_decimal(stake_step / 100)} {code}; "
            f"the chips form only multiples of {fmt(chip_step)} {code}: the table will hold less than the "
            f"strategy books (the ledger check names the difference)",
            f"warning: the strategy keeps to the loss limit on its own balance, which that rounding can put up to "
            f"{fmt(per_spin)} {code} per spin above the "
            f"table's account: the account can end below the loss limit",
        ]

    def check_session(self, named: Callable[[str], str] = option) -> list[str]:
        """The settings of one session (amounts, wait, ladder step, table):
        raises BadInput for a session that cannot be played, returns the warnings."""
        self.check_money()
        self.check_progression(named)
        self.check_table()
        return self.base_unit_warnings() + self.wait_warnings(named)

    def wait_warnings(self, named: Callable[[str], str] = option) -> list[str]:
        """A wait long enough to make a session of many thousands of rounds."""
        spins = mean_spins_to_wait(self.wait)
        if spins < LONG_WAIT_SPINS:
            return []
        return [
            f"warning: {named('wait')} {self.wait}: a run of {self.wait} spins outside the scheme's numbers takes "
            f"{spins:,.0f} rounds on average to come, before the first bet and again after every reset: a session "
            f"plays that many rounds or more, and its log grows with every round"
        ]

    # The forms the consumers take the settings in.

    def strategy_number(self):
        """The strategy's `number` argument: 0 reads the wait and the ladder
        step from the host's settings file, a list gives them."""
        return 0 if self.from_settings_file else [self.wait, self.ladder_step]

    def native(self) -> dict:
        """The settings dict of velmora_sim._odds: the session's numbers as the
        strategy receives them, and the table maximums of the currency."""
        limits = CURRENCIES[self.currency].limits
        return {
            "base_unit": float(self.base_unit),
            "initial_balance": float(self.balance),
            "goal": float(self.goal),
            "max_loss": float(self.loss_limit),
            "ladder_step": float(self.ladder_step),
            "straight_up_max": float(limits[_STRAIGHT]),
            "split_max": float(limits[_SPLIT]),
            "corner_max": float(limits[_CORNER]),
            "wait": int(self.wait),
        }

    def cents(self, amount) -> int:
        """An amount of these settings in whole cents, as the strategy rounds it."""
        return int(cents(round(amount, 2)))

    @property
    def even_chance_max_cents(self) -> int:
        return CURRENCIES[self.currency].limit_cents[_EVEN]

    @property
    def chip_cents(self) -> list[int]:
        return list(CURRENCIES[self.currency].chip_cents)

    def for_form(self, wait: int, ladder_step: float, seed: int) -> Settings:
        """A page session's settings: these, with the wait and the ladder step
        the strategy's parser read from the form, taken from the settings file."""
        if not math.isfinite(ladder_step):
            raise BadInput(f"a ladder step of {ladder_step} cannot be staked")
        changes = {"wait": wait, "ladder_step": ladder_step, "seed": seed, "from_settings_file": True}
        return settings_from({**self.values(), **changes})

    def values(self) -> dict:
        return {one.name: getattr(self, one.name) for one in fields(self)}


DEFAULTS = Settings()


def settings_from(values: Mapping[str, object]) -> Settings:
    """The settings with the given values and the defaults for the rest; the
    names that are no setting (a command's own options) are left out."""
    names = {one.name for one in fields(Settings)}
    return Settings(**{name: value for name, value in values.items() if name in names})


def help_of(name: str) -> str:
    """A setting's help text for its command-line option."""
    setting = next(one for one in fields(Settings) if one.name == name)
    text = setting.metadata["help"]
    if "%(default)s" in text or isinstance(setting.default, bool):  # a switch is off unless given
        return text
    return f"{text} (default: %(default)s)"


def mean_spins_to_wait(n: int) -> float:
    """The mean number of spins until n results in a row are none of the
    scheme's numbers, from none seen; inf where a double cannot hold it."""
    if n * math.log10(1 / MISS) > 300:
        return math.inf
    hit = 1 - MISS
    return (1 - MISS**n) / (hit * MISS**n)


def _spins_in_words(n: int) -> str:
    spins = mean_spins_to_wait(n)
    return "more than 1e+300" if math.isinf(spins) else f"about {spins:.1e}"


def check_count(name: str, value: int, lowest: int = 1) -> None:
    """A count or seed: from `lowest` to what the native core holds."""
    if value < lowest:
        raise BadInput(f"{option(name)} must be at least {lowest} (got {value})")
    if value > MAX_COUNT:
        raise BadInput(f"{option(name)} {value} is more than {MAX_COUNT:,}, the most the program can count to")


def check_seeds(seed: int, sessions: int) -> None:
    """--seed, and the last seed of `sessions` sessions from it."""
    check_count("seed", seed, lowest=0)
    if seed + sessions - 1 > MAX_COUNT:
        raise BadInput(f"--seed {seed} with --sessions {sessions} runs past the largest seed, {MAX_COUNT:,}")


def _decimal(value: Fraction) -> str:
    return f"{Decimal(value.numerator) / Decimal(value.denominator):g}"
