"""No scheme beats the fair-game ceiling: the scheme's and bold play's exact
chances stay below max_loss / (goal + max_loss) on a grid of settings."""

import itertools

import pytest

from velmora_sim.odds.case import OddsCase
from velmora_sim.odds.solve import bold_play, ceiling, exact_or_sampled

GRID = [
    OddsCase(base, 500, goal, loss, step)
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
        (OddsCase(1, 500, 50, 200, 1.0), (18 / 37 + 19 / 37 * 18 / 37) / (1 - (18 / 37 * 19 / 37) ** 2)),
        # half way: one spin decides
        (OddsCase(1, 500, 100, 100, 1.0), 18 / 37),
    ],
)
def test_bold_play_has_its_closed_form(case, expected):
    won, _ = bold_play(case)
    assert won == pytest.approx(expected, abs=1e-12)
    assert ceiling(case) == case.loss_limit / (case.goal + case.loss_limit)


def test_bold_play_respects_the_even_chance_maximum():
    # 5000 EUR is the most one even-chance bet may carry: reaching +20000 takes several wins
    capped, _ = bold_play(OddsCase(1, 40000, 20000, 20000, 1.0))
    assert capped < 18 / 37
