"""No scheme beats the fair-game ceiling: the scheme's and bold play's exact
chances stay below max_loss / (goal + max_loss) on a grid of settings."""

import itertools

import pytest

from references.bold_play_reference import bold_play_won
from velmora_sim.odds.solve import bold_play, ceiling, exact_or_sampled
from velmora_sim.settings import Settings

GRID = [
    Settings(base_unit=base, balance=500, goal=goal, loss_limit=loss, ladder_step=step)
    for base, goal, loss, step in itertools.product((1, 2, 5), (25, 50, 100), (100, 200, 400), (1.0, 2.0))
]


@pytest.mark.parametrize("case", GRID, ids=lambda c: f"{c.base_unit}-{c.goal}-{c.loss_limit}-{c.ladder_step}")
def test_ceiling_bounds_the_scheme_and_bold_play(case):
    odds = exact_or_sampled(case, max_states=1_000_000)
    assert odds.method == "exact"
    assert odds.won <= odds.ceiling + 1e-12
    assert odds.bold_play <= odds.ceiling + 1e-12
    # both lose money on average on a wheel with a zero
    assert odds.expected_loss > 0 and odds.bold_play_expected_loss > 0


@pytest.mark.parametrize(
    ("case", "expected"),
    [
        # fraction 200/250 of the way: Q(0.8) = (p + qp) / (1 - p^2 q^2), p = 18/37
        (
            Settings(balance=500, goal=50, loss_limit=200),
            (18 / 37 + 19 / 37 * 18 / 37) / (1 - (18 / 37 * 19 / 37) ** 2),
        ),
        # half way: one spin decides
        (Settings(balance=500, goal=100, loss_limit=100), 18 / 37),
    ],
)
def test_bold_play_has_its_closed_form(case, expected):
    won, _ = bold_play(case)
    assert won == pytest.approx(expected, abs=1e-12)
    assert ceiling(case) == case.loss_limit / (case.goal + case.loss_limit)


def test_bold_play_respects_the_even_chance_maximum():
    # 5000 EUR is the most one even-chance bet may carry: reaching +20000 takes several wins
    capped, _ = bold_play(Settings(balance=40000, goal=20000, loss_limit=20000))
    assert capped < 18 / 37


@pytest.mark.parametrize(
    ("case", "expected"),
    [
        # more than one even-chance bet plus the largest chip short of the goal: the stake is the most allowed
        (Settings(balance=20000, goal=5600, loss_limit=10000), 0.6197314894198043),
        (Settings(balance=20000, goal=15000, loss_limit=12000), 0.4074803921846731),
        # the first bet reaches the goal; after its loss the goal is that far
        (Settings(balance=10000, goal=4000, loss_limit=6000), 0.5819279227087231),
        # many bets from the goal and from the loss limit
        (Settings(balance=100000, goal=100000, loss_limit=90000), 0.24200186741380075),
        # the first case with tenfold and hundredfold chips and maximums
        (Settings(balance=200000, goal=56000, loss_limit=100000, currency="SEK"), 0.6197314894198043),
        (Settings(balance=2000000, goal=560000, loss_limit=1000000, currency="JPY"), 0.6197314894198043),
    ],
    ids=["20000+5600-10000", "20000+15000-12000", "10000+4000-6000", "100000+100000-90000", "SEK", "JPY"],
)
def test_bold_play_far_from_the_goal_stakes_the_most_allowed(case, expected):
    won, _ = bold_play(case)
    amounts = (case.cents(case.balance), case.cents(case.goal), case.cents(case.loss_limit))
    independent = bold_play_won(*amounts, case.currency)
    assert independent == pytest.approx(expected, abs=1e-15)
    assert won == pytest.approx(expected, abs=1e-12)


# Goals that are no whole number of the smallest chip (0.10): the stake that
# reaches the goal is rounded up to the chips, never one chip short of it.
NEAR_THE_GOAL = [
    Settings(balance=5, goal=0.25, loss_limit=3),
    Settings(balance=50, goal=0.05, loss_limit=20),
    Settings(balance=100, goal=10.05, loss_limit=50),
    Settings(balance=500, goal=49.99, loss_limit=200),
    Settings(balance=500, goal=50, loss_limit=199.95),
]


@pytest.mark.parametrize("case", NEAR_THE_GOAL, ids=lambda c: f"{c.balance}+{c.goal}-{c.loss_limit}")
def test_bold_play_near_the_goal_agrees_with_the_fraction_solve(case):
    won, _ = bold_play(case)
    amounts = (case.cents(case.balance), case.cents(case.goal), case.cents(case.loss_limit))
    assert won == pytest.approx(bold_play_won(*amounts, case.currency), abs=1e-12)
