"""Chip breakdowns and layered placement plans."""

import itertools

import pytest
from hypothesis import given, settings
from hypothesis import strategies as st

from velmora_sim import plans
from velmora_sim.chips import CURRENCIES, breakdown

EUR = CURRENCIES["EUR"].chip_cents  # 0.1 0.2 0.5 1 2 5 10 25 100 500


@pytest.mark.parametrize(
    "chips, amount, expected",
    [
        (EUR, 300, {200: 1, 100: 1}),
        (EUR, 1300, {1000: 1, 200: 1, 100: 1}),
        (EUR, 4700, {2500: 1, 1000: 2, 200: 1}),
        (EUR, 15, {10: 1}),  # not formable: the largest amount below
        (EUR, 5, {}),  # below the smallest chip
        ((20, 50), 60, {20: 3}),  # largest-chip-first would be stuck at 50 + 10
        ((20, 50), 30, {20: 1}),
        ((100, 300, 400), 600, {300: 2}),  # fewest chips, not greedy 400 + 100 + 100
    ],
)
def test_breakdown(chips, amount, expected):
    counts = breakdown(chips, amount)
    assert counts == expected
    assert list(counts) == sorted(counts, reverse=True)


def test_find_best_combination_answers_in_the_tables_chip_values(driver):
    combination = driver.find_best_combination("EUR", 3.7, "v")
    assert combination == {2: 1, 1: 1, 0.5: 1, 0.2: 1}
    assert list(combination) == [2, 1, 0.5, 0.2]


def apply(layers):
    total = 0
    for chip, doubles in layers:
        total = (total + chip) * 2**doubles
    return total


def brute_force_clicks(chips, amount, regions, max_layers=3, max_doubles=3):
    best = None
    for count in range(1, max_layers + 1):
        for layer_chips in itertools.product(chips, repeat=count):
            for doubles in itertools.product(range(max_doubles + 1), repeat=count):
                layers = list(zip(layer_chips, doubles, strict=True))
                if apply(layers) == amount:
                    cost = plans.clicks(layers, regions)
                    best = cost if best is None else min(best, cost)
    return best


@settings(max_examples=60, deadline=None)
@given(amount=st.integers(min_value=1, max_value=120).map(lambda n: n * 10))
def test_plans_are_exact_and_no_dearer_than_any_small_plan(amount):
    chips = (10, 20, 50, 100, 200)
    layers = plans.cheapest_layers(chips, amount, 31)
    assert layers is not None and apply(layers) == amount
    brute = brute_force_clicks(chips, amount, 31)
    if brute is not None:
        assert plans.clicks(layers, 31) <= brute
    # never dearer than laying the plain chip breakdown one chip per layer
    assert plans.clicks(layers, 31) <= sum(breakdown(chips, amount).values()) * 32


@pytest.mark.parametrize(
    "K, T",
    [(31, 93), (31, 62), (31, 775), (31, 12.4), (27, 27), (4, 30)],
)
def test_optimizer_plans_put_exactly_T_over_K_on_every_region(driver, K, T):
    regions = [("click_on_number", n) for n in range(1, K + 1)]
    plan = driver.optimize_bet_placement("EUR", K, T, "v")
    assert plan != "Old way"
    bets, doubles = plan
    for chip, presses in zip(bets, doubles, strict=True):
        driver.chip(chip)
        for name, n in regions:
            getattr(driver, name)(n)
        for _ in range(presses):
            driver.click_at_double(0, "v")
    held = driver.table.on_table()
    assert set(held.values()) == {round(T * 100) // K}
    assert len(held) == K
    assert not driver.table.refusals


@pytest.mark.parametrize("K, T", [(31, 13.5), (31, 1.55), (3, 1), (0, 10), (31, 0)])
def test_optimizer_falls_back_when_no_plan_is_exact(driver, K, T):
    # 13.5 / 31 and 1 / 3 are not whole cents; 0.05 a region is below every chip
    assert driver.optimize_bet_placement("EUR", K, T, "v") == "Old way"
