"""The figures the docs quote from a run are what the commands give now: the
odds of the default settings (their table, and the figures quoted in prose
about the scheme and the best policy), and the rounds and spins of the
session the playing page counts through."""

import json
import re
import subprocess
import sys
from pathlib import Path

import pytest

ROOT = Path(__file__).resolve().parents[2]
ODDS_PAGE = ROOT / "docs" / "odds.md"
PLAYING_PAGE = ROOT / "docs" / "playing.md"


def prose(page: Path) -> str:
    """The page's text with its line breaks and runs of spaces as one space."""
    return " ".join(page.read_text(encoding="utf-8").split())


def velmora_play(*arguments, cwd: Path) -> subprocess.CompletedProcess:
    command = [sys.executable, "-m", "velmora_sim", *arguments, "--out", str(cwd / "out")]
    done = subprocess.run(command, cwd=cwd, stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=60)
    assert done.returncode == 0, done.stderr
    return done


def table_row(label: str) -> list[str]:
    """The cells after the label of the odds page's row for the defaults."""
    for line in ODDS_PAGE.read_text(encoding="utf-8").splitlines():
        cells = [cell.strip() for cell in line.strip().strip("|").split("|")]
        if cells[0] == label:
            return cells[1:]
    raise AssertionError(f"the odds page has no row {label!r}")


@pytest.fixture(scope="module")
def default_odds(tmp_path_factory) -> dict:
    return json.loads(velmora_play("odds", "--json", cwd=tmp_path_factory.mktemp("odds")).stdout)


def cells(share: float, loss: float | None = None, spins: float | None = None) -> list[str]:
    """A row of the odds table as the page prints it: P(goal) to 1e-9, the
    expected loss to the cent, the expected spins to two decimals."""
    return [
        f"{share * 100:.7f}%",
        "" if loss is None else f"{loss:.2f} EUR",
        "" if spins is None else f"{spins:.2f}",
    ]


@pytest.mark.parametrize(
    "label, row",
    [
        ("Velmora scheme", lambda o: cells(o["won"], o["expected_loss"], o["expected_spins"])),
        ("bold play", lambda o: cells(o["bold_play"], o["bold_play_expected_loss"])),
        ("best policy", lambda o: cells(*(o["best_policy"][k] for k in ("won", "expected_loss", "expected_spins")))),
        ("fair-game ceiling", lambda o: cells(o["ceiling"])),
    ],
)
def test_the_odds_of_the_defaults_are_those_quoted(default_odds, label, row):
    assert table_row(label) == row(default_odds)


def best(key):
    return lambda odds: odds["best_policy"][key]


@pytest.mark.parametrize(
    "page, quoted, figure, shown",
    [
        ("README.md", r"the scheme reaches its goal with ([\d.]+%)", lambda o: o["won"], "{:.7%}"),
        ("README.md", r"bold play with ([\d.]+%)", lambda o: o["bold_play"], "{:.7%}"),
        ("README.md", r"the best policy with ([\d.]+%)", best("won"), "{:.7%}"),
        ("README.md", r"no scheme beats ([\d.]+%)", lambda o: o["ceiling"], "{:.0%}"),
        ("docs/best-policy.md", r"\(EUR: 0\.10; ([\d,]+) balances for the defaults\)", best("states"), "{:,}"),
        ("docs/best-policy.md", r"\((\d+) rounds for the defaults\)", best("iterations"), "{}"),
        ("docs/best-policy.md", r"below 1e-12; ([\d.e-]+) for the defaults", best("bellman_residual"), "{:.1e}"),
        ("docs/best-policy.md", r"not an estimate \(([\d.e-]+) for the defaults\)", best("gap"), "{:.1e}"),
        ("docs/best-policy.md", r"for the defaults ([\d.]+) spins on average", best("expected_spins"), "{:.2f}"),
        ("docs/best-policy.md", r"spins on average, ([\d.]+) EUR lost", best("expected_loss"), "{:.2f}"),
    ],
)
def test_figures_quoted_in_prose_are_those_of_the_defaults(default_odds, page, quoted, figure, shown):
    found = re.search(quoted, prose(ROOT / page))
    assert found, f"{page} no longer quotes this figure: {quoted}"
    assert found.group(1) == shown.format(figure(default_odds))


def test_the_session_counted_through_has_the_rounds_and_spins_quoted(tmp_path):
    claim = re.search(
        r"With `(--wait \d+ --seed \d+)` the table plays (\d+) rounds, (\d+) of them with the strategy's chips, "
        r"and the report says \"Spins played: (\d+)\"",
        prose(PLAYING_PAGE),
    )
    assert claim, "the playing page no longer counts a session through"
    options, rounds, with_chips, spins = claim.groups()
    lines = velmora_play(*options.split(), cwd=tmp_path).stdout.splitlines()
    played = [line for line in lines if re.match(r"\[table\] round \d+:", line)]
    assert (len(played), sum("| staked " in line for line in played)) == (int(rounds), int(with_chips))
    assert played[-1].startswith(f"[table] round {rounds}:")
    assert f"Spins played:    {spins}" in lines


def test_the_account_below_the_limit_that_the_playing_page_quotes_is_the_sessions(tmp_path):
    done = velmora_play("--base-unit", "0.5", "--ladder-step", "0.25", "--seed", "1045", cwd=tmp_path)
    account, balance = re.search(
        r"Table's account: (\S+) EUR \(the strategy's balance: (\S+) EUR\)", done.stdout
    ).groups()
    below, lost, limit = re.search(
        r"ended (\S+) EUR below the loss limit: the player lost (\S+) EUR against a limit of (\S+) EUR", done.stdout
    ).groups()
    per_spin = re.search(r"up to (\S+) EUR per spin", done.stderr).group(1)
    text = prose(PLAYING_PAGE)
    assert f"(\"Table's account: {account} EUR (the strategy's balance: {balance} EUR)\")" in text
    assert f'ends with "Table Limit" at a balance of {balance} while the account holds {account}' in text
    assert f"ended {below} EUR below the loss limit ({lost} lost against a limit of {limit})" in text
    assert f"({per_spin} EUR for this base unit and ladder step)" in text
