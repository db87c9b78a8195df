"""The table's account beside the strategy's balance: what the player really
has, and the loss limit the account can end below while the strategy, which
books its Step-3 stakes unrounded, keeps to it on its own books."""

import math
import re
from fractions import Fraction

import pytest

from references.table_layout import CORNERS, SPLITS, STRAIGHTS
from velmora_sim import account, cli, many
from velmora_sim.books import StrategyBooks
from velmora_sim.chips import CURRENCIES, breakdown, cents, formed_amount
from velmora_sim.ledger import round_causes
from velmora_sim.output import silent
from velmora_sim.page.form_session import FormSessions
from velmora_sim.page.result_page import session_page
from velmora_sim.session import play
from velmora_sim.settings import Settings

# (base unit, ladder step, seed, whether the account ends below the loss
# limit): a sub-chip ladder whose session ends below it, and whole stakes,
# where the books agree to the cent.
SESSIONS = [
    pytest.param("0.5", "0.25", 1045, True, id="sub-chip-ladder-crosses"),
    pytest.param("1", "1", 3, False, id="whole-stakes"),
]
TABLE_ACCOUNT = re.compile(r"Table's account: (\S+) EUR \(the strategy's balance: (\S+) EUR\)")
LEDGER_ACCOUNT = re.compile(r"table's account: +(\S+) EUR")
LEDGER_BALANCE = re.compile(r"strategy's balance: (\S+) EUR")
START, LIMIT = Fraction(500), Fraction(200)


def settings_of(base_unit, ladder_step, seed) -> Settings:
    return Settings(base_unit=float(base_unit), ladder_step=float(ladder_step), seed=seed).as_played()


@pytest.mark.parametrize("base_unit, ladder_step, seed, crosses", SESSIONS)
def test_the_summary_shows_the_account_and_says_when_it_ended_below_the_limit(
    velmora, tmp_path, capsys, base_unit, ladder_step, seed, crosses
):
    argv = ["--base-unit", base_unit, "--ladder-step", ladder_step, "--seed", str(seed), "--out", str(tmp_path)]
    assert cli.main(argv) == 0
    shown = capsys.readouterr().out
    (account_shown, balance_shown) = TABLE_ACCOUNT.findall(shown)[0]
    # the same figures as the ledger check's
    assert account_shown == LEDGER_ACCOUNT.search(shown).group(1)
    assert balance_shown == LEDGER_BALANCE.search(shown).group(1)
    lost = START - Fraction(account_shown)
    below = [line for line in shown.splitlines() if line.startswith("The table's account ended")]
    assert (lost > LIMIT) == crosses
    if crosses:
        assert below == [
            f"The table's account ended {lost - LIMIT:.2f} EUR below the loss limit: the player lost {lost:.2f} EUR "
            f"against a limit of {LIMIT:.2f} EUR (the strategy books its Step-3 stakes unrounded; the chips on the "
            "cloth are fewer)"
        ]
        assert Fraction(balance_shown) >= START - LIMIT  # the strategy kept to the limit on its own books
    else:
        assert below == [] and account_shown == balance_shown


@pytest.mark.parametrize("base_unit, ladder_step, seed, crosses", SESSIONS)
def test_the_pages_answer_shows_the_account_and_the_crossing(velmora, tmp_path, base_unit, ladder_step, seed, crosses):
    command = Settings(base_unit=float(base_unit), seed=seed)
    sessions = FormSessions(command, tmp_path)
    session = sessions.play({"strategy": "Velmora", "velmora_inc": ladder_step, "wait": "0"})
    page = session_page(session)
    (shown,) = re.findall(r'<td id="table_account">(\S+) EUR</td>', page)
    assert cents(Fraction(shown)) == session.run.table.account
    lost = START - Fraction(shown)
    assert ('id="below_loss_limit"' in page) == crosses
    if crosses:
        assert f"ended {lost - LIMIT:.2f} EUR below the loss limit" in page


def test_many_sessions_count_those_whose_account_ended_below_the_limit(velmora):
    settings = settings_of("0.5", "0.25", 1043)
    played = many.play_many(settings, 4, progress=iter)  # seeds 1043 to 1046
    for summary in played.summaries:
        assert summary.below_limit == max(0, cents(START - LIMIT) - summary.final_table)
    below = [s for s in played.summaries if s.below_limit]
    assert 1045 in [s.seed for s in below]
    worst = max(below, key=lambda s: s.below_limit)
    lines = many.report_lines(played)
    assert [line for line in lines if line.startswith("Sessions whose table's account ended below")] == [
        f"Sessions whose table's account ended below the loss limit: {len(below)} of 4 (the most, "
        f"{Fraction(worst.below_limit, 100):.2f} EUR below it, seed {worst.seed}; the strategy books its Step-3 "
        "stakes unrounded)"
    ]
    assert any(line.startswith("Final account at the table (EUR): ") for line in lines)


def test_many_sessions_with_whole_stakes_have_none_below_the_limit(velmora):
    played = many.play_many(settings_of("1", "1", 3), 3, progress=iter)
    assert "Sessions whose table's account ended below the loss limit: none" in many.report_lines(played)


def _brute_largest_gain(base_unit: float, ladder_step: float) -> Fraction:
    """The largest per-spin gain of the strategy's books over the table's,
    from the ladder's first stakes, what the chips form of each, and every
    result of the wheel on the scheme's regions."""
    chips = CURRENCIES["EUR"].chip_cents
    unit, step = cents(base_unit), Fraction(str(ladder_step))

    def left_unformed(stake: Fraction) -> Fraction:  # cents: the stake placed to the cent, formed by the chips
        return stake - formed_amount(breakdown(chips, math.floor(stake + Fraction(1, 2))))

    shortfall = max(left_unformed(unit * (2 + k * step)) for k in range(400))
    regions = [{a, b} for a, b in SPLITS] + [{n} for n in STRAIGHTS] + [{c, c + 1, c + 3, c + 4} for c in CORNERS]
    paid = max(sum(36 // len(region) for region in regions if result in region) for result in range(37))
    return shortfall * (paid - len(regions))


@pytest.mark.parametrize("base_unit, ladder_step", [(0.5, 0.25), (1, 0.25), (0.15, 1.0), (0.2, 0.3), (1, 1.0)])
def test_the_largest_gain_per_spin_is_what_the_ladders_stakes_leave_unformed(base_unit, ladder_step):
    assert account.largest_gain_per_spin(base_unit, ladder_step, "EUR") == _brute_largest_gain(base_unit, ladder_step)


def test_no_spin_of_a_crossing_session_moves_the_books_apart_by_more_than_the_warning_says(velmora):
    settings = settings_of("0.5", "0.25", 1045)
    run = play(settings, None, say=silent)
    bound = account.largest_gain_per_spin(settings.base_unit, settings.ladder_step, "EUR")
    (warned,) = [line for line in settings.check_session() if "per spin above the table's account" in line]
    assert f"up to {math.ceil(bound) / 100:.2f} EUR per spin" in warned
    books = StrategyBooks(settings.base_unit, settings.ladder_step)
    gains = [round_causes(record, books.book(record)).total for record in run.table.rounds]
    assert 0 < max(gains) <= bound
