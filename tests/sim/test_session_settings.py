"""A session's settings, option by option: the valid, edge and refused values, built through the command line of
every command that takes the option and through the page's form (the wait and the ladder step, as the strategy's
parser reads them). A refusal is one line, exit status 2, nothing written."""

from dataclasses import dataclass

import pytest
from test_table_cli import OWN_OPTIONS

from velmora_sim import cli
from velmora_sim.exit_codes import ExitCode
from velmora_sim.settings import BadInput, form_word


@dataclass(frozen=True)
class Took:
    """The setting holds `value`, and the session's checks give `warnings`."""

    value: object
    warnings: tuple[str, ...] = ()


@dataclass(frozen=True)
class Refused:
    """The session's checks refuse it: the line after "error: "."""

    line: str


@dataclass(frozen=True)
class Unparsed:
    """The command line's parser refuses it (and points at --help)."""

    line: str


EUR_CHIPS = "0.1, 0.2, 0.5, 1, 2, 5, 10, 25, 100, 500"
CURRENCY_CODES = "'AUD', 'CAD', 'CHF', 'DKK', 'EUR', 'GBP', 'INR', 'JPY', 'NOK', 'SEK', 'USD'"
TOO_MUCH = "is more than 1,000,000,000,000: a balance that large loses its cents in the session's arithmetic"
SPLIT_STAKES_UNFORMED = (
    f"warning: the table's chips ({EUR_CHIPS}) cannot form 0.15 EUR exactly; each region will hold 0.10 while the "
    "strategy books 0.15: the ledger check will show the difference"
)


def ladder_unformed(base_unit: str, ladder_step: str, needed: str, per_spin: str) -> tuple[str, str]:
    """The two warnings of Step-3 stakes the chips cannot form: the chips hold
    less, and the account can end below the loss limit by what that rounding
    moves per spin."""
    return (
        f"warning: Step-3 stakes of {base_unit} x ladder steps of {ladder_step} need {needed} EUR; the chips form "
        "only multiples of 0.10 EUR: the table will hold less than the strategy books (the ledger check names the "
        "difference)",
        "warning: the strategy keeps to the loss limit on its own balance, which that rounding can put up to "
        f"{per_spin} EUR per spin above the table's account: the account can end below the loss limit",
    )


def first_bet_over_the_limit(base_unit: str) -> str:
    return (
        f"warning: one Step-1 bet (11 x {base_unit}) is more than the loss limit: the session will end before its "
        "first bet"
    )


def endless(named: str, wait: str, spins: str) -> str:
    return (
        f"{named} {wait}: a run of {wait} spins outside the scheme's numbers takes {spins} spins to come; at most 20 "
        "is allowed"
    )


def long_wait(named: str, wait: str, rounds: str) -> str:
    return (
        f"warning: {named} {wait}: a run of {wait} spins outside the scheme's numbers takes {rounds} rounds on average "
        "to come, before the first bet and again after every reset: a session plays that many rounds or more, and its "
        "log grows with every round"
    )


# Stakes of 2.25 and 2.75 per region leave 0.05 unformed; the result that
# pays the most of the 31 regions returns 90 of them: 59 x 0.05 per spin.
LADDER_STEP_0_25 = ladder_unformed("1", "0.25", "0.25", "2.95")

# option, typed, on the command line, on the page's form (None: the form has no such field)
CASES = [
    pytest.param("--wait", "0", Took(0), Took(0), id="wait-none"),
    pytest.param("--wait", "10", Took(10), Took(10), id="wait-short-enough"),
    pytest.param(
        "--wait",
        "11",
        Took(11, (long_wait("--wait", "11", "1,172"),)),
        Took(11, (long_wait("wait", "11", "1,172"),)),
        id="wait-long",
    ),
    pytest.param(
        "--wait",
        "20",
        Took(20, (long_wait("--wait", "20", "192,187"),)),
        Took(20, (long_wait("wait", "20", "192,187"),)),
        id="wait-longest",
    ),
    pytest.param(
        "--wait",
        "21",
        Refused(endless("--wait", "21", "about 3.4e+05")),
        Refused(endless("wait", "21", "about 3.4e+05")),
        id="wait-endless",
    ),
    pytest.param(
        "--wait",
        "5000",
        Refused(endless("--wait", "5000", "more than 1e+300")),
        Refused(endless("wait", "5000", "more than 1e+300")),
        id="wait-beyond-a-double",
    ),
    pytest.param(
        "--wait",
        "99999999999999999999",
        Refused(endless("--wait", "99999999999999999999", "more than 1e+300")),
        None,  # the strategy's parser reads no such number from the form
        id="wait-beyond-a-count",
    ),
    pytest.param("--wait", "-1", Refused("--wait cannot be negative (got -1)"), Took(0), id="wait-negative"),
    pytest.param(
        "--wait", "1.5", Unparsed("argument --wait: '1.5' is not a whole number"), Took(1), id="wait-fraction"
    ),
    pytest.param("--ladder-step", "1", Took(1), Took(1.0), id="ladder-step-whole"),
    pytest.param(
        "--ladder-step",
        "0.25",
        Took(0.25, LADDER_STEP_0_25),
        Took(0.25, LADDER_STEP_0_25),
        id="ladder-step-sub-chip",
    ),
    pytest.param(
        "--ladder-step", "0", Refused("--ladder-step must be above 0 (got 0)"), Took(1.0), id="ladder-step-zero"
    ),
    pytest.param(
        "--ladder-step", "-1", Refused("--ladder-step must be above 0 (got -1)"), Took(1.0), id="ladder-step-negative"
    ),
    pytest.param(
        "--ladder-step",
        "1e-300",
        Refused("--ladder-step 1e-300 is too small to move the ladder from 2.0"),
        Refused("ladder step 1e-300 is too small to move the ladder from 2.0"),
        id="ladder-step-stuck",
    ),
    pytest.param(
        "--ladder-step",
        "inf",
        Unparsed("argument --ladder-step: 'inf' is not a usable amount"),
        Refused("a ladder step of inf cannot be staked"),
        id="ladder-step-infinite",
    ),
    pytest.param("--base-unit", "1", Took(1), None, id="base-unit"),
    pytest.param(
        "--base-unit",
        "0.15",
        Took(0.15, (SPLIT_STAKES_UNFORMED, *ladder_unformed("0.15", "1.0", "0.15", "2.95"))),
        None,
        id="base-unit-unformed",
    ),
    pytest.param("--base-unit", "200", Took(200, (first_bet_over_the_limit("200"),)), None, id="base-unit-split-max"),
    pytest.param(
        "--base-unit",
        "300",
        Refused("a base unit of 300 EUR is over the table's split maximum of 200 EUR"),
        None,
        id="base-unit-over-max",
    ),
    pytest.param(
        "--base-unit",
        "0.05",
        Refused(f"no chip of the table forms a base unit of 0.05 EUR (chips: {EUR_CHIPS})"),
        None,
        id="base-unit-no-chip",
    ),
    pytest.param(
        "--base-unit",
        "0.123",
        Refused("--base-unit must be a whole number of cents (got 0.123)"),
        None,
        id="base-unit-sub-cent",
    ),
    pytest.param("--base-unit", "0", Refused("--base-unit must be above 0"), None, id="base-unit-zero"),
    pytest.param(
        "--base-unit", "nan", Unparsed("argument --base-unit: 'nan' is not a usable amount"), None, id="base-unit-nan"
    ),
    pytest.param("--balance", "1000000000000", Took(10**12), None, id="balance-largest"),
    pytest.param("--balance", "-5", Refused("--balance cannot be negative (got -5)"), None, id="balance-negative"),
    pytest.param("--balance", "0", Refused("--balance must be above 0"), None, id="balance-zero"),
    pytest.param(
        "--balance", "abc", Unparsed("argument --balance: 'abc' is not a number"), None, id="balance-not-a-number"
    ),
    *(
        pytest.param(option, typed, Refused(f"{option} {shown} {TOO_MUCH}"), None, id=f"{option[2:]}-{typed}")
        for option, typed, shown in [
            ("--balance", "1e20", "1e+20"),
            ("--balance", "99999999999999999999999", "99999999999999999999999"),
            ("--balance", "10000000000000000", "10000000000000000"),
            ("--balance", "1000000000001", "1000000000001"),
            ("--goal", "1000000000000.01", "1000000000000.01"),
        ]
    ),
    pytest.param(
        "--goal",
        "0",
        Refused("--goal must be above 0: a session with no goal ends before its first bet"),
        None,
        id="goal-zero",
    ),
    pytest.param("--loss-limit", "500", Took(500), None, id="loss-limit-the-balance"),
    pytest.param("--loss-limit", "5", Took(5, (first_bet_over_the_limit("1"),)), None, id="loss-limit-below-a-bet"),
    pytest.param(
        "--loss-limit",
        "600",
        Refused(
            "--loss-limit 600 is more than the balance 500: the table cannot take a stake the account does not hold"
        ),
        None,
        id="loss-limit-over-balance",
    ),
    pytest.param(
        "--loss-limit",
        "0",
        Refused("--loss-limit must be above 0: a session that may lose nothing never bets"),
        None,
        id="loss-limit-zero",
    ),
    pytest.param("--currency", "usd", Took("USD"), None, id="currency-any-case"),
    pytest.param(
        "--currency",
        "XYZ",
        Unparsed(f"argument --currency: invalid choice: 'XYZ' (choose from {CURRENCY_CODES})"),
        None,
        id="currency-unknown",
    ),
    pytest.param("--light-seconds", "86400", Took(86400), None, id="light-seconds-a-day"),
    pytest.param(
        "--light-seconds",
        "1e6",
        Refused("--light-seconds 1000000.0 is more than a day (86400): the table would never open"),
        None,
        id="light-seconds-never-open",
    ),
    pytest.param(
        "--light-seconds",
        "-1",
        Refused("--light-seconds cannot be negative (got -1)"),
        None,
        id="light-seconds-negative",
    ),
    *(
        pytest.param(
            option,
            typed,
            Refused(f"{option} cannot hold line breaks or other control characters (got {typed!r})"),
            None,
            id=f"{option[2:]}-control-character",
        )
        for option, typed in [("--casino", "A\nB"), ("--table", "A\rB"), ("--email", "a\tb")]
    ),
    pytest.param("--seed", "0", Took(0), None, id="seed-zero"),
    pytest.param("--seed", "-1", Refused("--seed must be at least 0 (got -1)"), None, id="seed-negative"),
]

FORM_FIELDS = {"--wait": "wait", "--ladder-step": "velmora_inc"}


def commands_taking(option: str) -> list[str]:
    return [command for command, own in sorted(OWN_OPTIONS.items()) if option in own]


@pytest.mark.parametrize("option, typed, on_the_command_line, on_the_form", CASES)
def test_a_setting_on_the_command_line(tmp_path, capsys, option, typed, on_the_command_line, on_the_form):
    commands = commands_taking(option)
    assert commands, f"no command takes {option}"
    for command in commands:
        if isinstance(on_the_command_line, Took):
            args, _ = cli.parse([command, option, typed])
            settings, _ = cli.settings_and_options(command, args)
            taken = getattr(settings, option[2:].replace("-", "_"))
            assert (taken, type(taken)) == (on_the_command_line.value, type(on_the_command_line.value)), command
            assert tuple(settings.check_session()) == on_the_command_line.warnings, command
            continue
        out = tmp_path / command
        try:
            status = cli.main([command, option, typed, "--out", str(out)])
        except SystemExit as leaving:
            status = leaving.code
        see_help = " (see --help)" if isinstance(on_the_command_line, Unparsed) else ""
        assert status == ExitCode.BAD_INPUT, command
        assert capsys.readouterr() == ("", f"velmora-play {command}: error: {on_the_command_line.line}{see_help}\n")
        assert not out.exists()


@pytest.mark.parametrize(
    "option, typed, on_the_command_line, on_the_form", [case for case in CASES if case.values[3] is not None]
)
def test_a_setting_on_the_pages_form(velmora, option, typed, on_the_command_line, on_the_form):
    args, _ = cli.parse(["page", "--seed", "7"])
    page, _ = cli.settings_and_options("page", args)
    wait, ladder_step = velmora.process_velmora_data({"strategy": "Velmora", FORM_FIELDS[option]: typed})
    try:
        settings = page.for_form(wait, ladder_step, page.seed + 2)
        warnings = settings.check_session(form_word)
    except BadInput as refused:
        assert isinstance(on_the_form, Refused) and str(refused) == on_the_form.line
        return
    assert isinstance(on_the_form, Took), f"not refused: {settings}"
    taken = getattr(settings, option[2:].replace("-", "_"))
    assert (taken, type(taken)) == (on_the_form.value, type(on_the_form.value))
    assert tuple(warnings) == on_the_form.warnings
    # the rest is the command's, the seed the session's own; the session reads the settings file
    assert (settings.balance, settings.seed, settings.from_settings_file) == (page.balance, 9, True)
