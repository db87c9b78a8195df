"""Velmora_Optimal_Base_Unit: the host's chips, eligibility in order, the
first maximum, and the estimates compared with the plain-Python model."""

import random

import pytest

from references.analysis_rendering import optimal_base_unit, percentage, seeded

OPTIMAL_LINE = "Please wait while calculating the optimal base unit ...\n"


def call(velmora, initial_balance, goal, max_loss):
    return velmora.Velmora_Optimal_Base_Unit("casino", "table", "EUR", initial_balance, goal, max_loss)


@pytest.mark.parametrize(
    "chips, amounts",
    [
        pytest.param([1, 5, 10], (100, 8, 50), id="ten-above-goal"),
        pytest.param([0.1, 0.2, 0.5, 1, 2, 5, 10, 25], (1000, 100, 500), id="table-chips"),
        pytest.param((2.5, 0.5, 1), (300.5, 40, 120.25), id="tuple-of-floats"),
    ],
)
def test_matches_the_python_model_and_leaves_the_same_generator_state(velmora, host, chips, amounts):
    host.answer("get_base_units", chips)
    assert seeded(4, call, velmora, *amounts) == seeded(4, optimal_base_unit, chips, *amounts)


def test_prints_only_its_own_line_and_asks_the_host_once(velmora, host, capsys):
    host.answer("get_base_units", [1, 5, 10])
    call(velmora, 100, 8, 50)
    assert capsys.readouterr().out == OPTIMAL_LINE
    assert host.calls_to("get_base_units") == [("casino", "table", "EUR")]


class Estimates:
    """A Velmora_Percentage answering from a table, recording its calls."""

    def __init__(self, table):
        self.table = table
        self.calls = []

    def __call__(self, base_unit, initial_balance, goal, max_loss):
        self.calls.append((base_unit, initial_balance, goal, max_loss))
        return self.table[base_unit]


@pytest.mark.parametrize(
    "chips, table, expected",
    [
        pytest.param([1, 2, 5], {1: 40.0, 2: 55.5, 5: 55.5}, (2, 55.5), id="first-of-equal-maxima"),
        pytest.param([5, 1, 2], {1: 0.0, 2: 0.0, 5: 0.0}, (5, 0.0), id="all-zero-first-chip"),
        pytest.param([200, 1], {1: 0.0}, (200, 0.0), id="ineligible-first-chip-wins-at-zero"),
        pytest.param([1, 2], {1: 10.0, 2: 70.0}, (2, 70.0), id="later-maximum"),
    ],
)
def test_the_first_maximum_wins(velmora, host, monkeypatch, chips, table, expected):
    host.answer("get_base_units", chips)
    estimates = Estimates(table)
    monkeypatch.setattr(velmora, "Velmora_Percentage", estimates)
    assert call(velmora, 100, 20, 50) == expected
    assert estimates.calls == [(c, 100, 20, 50) for c in chips if c <= 20]


class Chip:
    """A chip that records the comparisons made with it."""

    def __init__(self, answers):
        self.answers = list(answers)
        self.compared_with = []

    def __le__(self, other):
        self.compared_with.append(other)
        return self.answers.pop(0)


@pytest.mark.parametrize(
    "answers, compared_with",
    [
        pytest.param([False], ["goal"], id="above-goal-stops"),
        pytest.param([True, False], ["goal", "balance"], id="above-balance-stops"),
        pytest.param([True, True, False], ["goal", "balance", "loss"], id="above-loss"),
    ],
)
def test_eligibility_is_tested_in_order_and_stops_at_the_first_failure(velmora, host, answers, compared_with):
    chip = Chip(answers)
    host.answer("get_base_units", [chip])
    names = {20: "goal", 100: "balance", 50: "loss"}
    assert call(velmora, 100, 20, 50) == (chip, 0.0)
    assert [names[x] for x in chip.compared_with] == compared_with


def test_the_chip_is_returned_as_the_host_gave_it(velmora, host, monkeypatch):
    chips = [True, 3, 2.0]
    host.answer("get_base_units", chips)
    monkeypatch.setattr(velmora, "Velmora_Percentage", Estimates({True: 1.0, 3: 9.0, 2.0: 4.0}))
    best, percent = call(velmora, 100, 20, 50)
    assert best is chips[1] and percent == 9.0


class GetItemGenerator:
    """Iterable once, and indexable by the position of a chip already seen."""

    def __init__(self, iterator):
        self.iterator = iterator
        self.seen = []

    def __iter__(self):
        for chip in self.iterator:
            self.seen.append(chip)
            yield chip

    def __getitem__(self, index):
        return self.seen[index]


def chips_drawing_in_between():
    yield 1
    random.random()  # Python code using the generator between two estimates
    yield 2


def test_chips_from_a_generator_are_iterated_lazily(velmora, host):
    host.answer("get_base_units", lambda *args: GetItemGenerator(chips_drawing_in_between()))
    expected = seeded(6, optimal_base_unit, GetItemGenerator(chips_drawing_in_between()), 100, 20, 50)
    assert seeded(6, call, velmora, 100, 20, 50) == expected


def zero_scores_zero(base_unit, initial_balance, goal, max_loss):
    return 0.0 if base_unit == 0 else percentage(base_unit, initial_balance, goal, max_loss)


@pytest.mark.parametrize(
    "chips, amounts",
    [
        pytest.param([0, 1, 0.0], (100, 20, 50), id="zero-chips-among-others"),
        pytest.param([0.0, 5], (100, 20, 0), id="only-a-zero-chip-eligible"),
    ],
)
def test_a_zero_chip_that_would_never_end_scores_zero(velmora, host, chips, amounts):
    host.answer("get_base_units", chips)
    assert seeded(9, call, velmora, *amounts) == seeded(
        9, optimal_base_unit, chips, *amounts, estimate=zero_scores_zero
    )


def test_a_zero_chip_keeps_its_estimate_when_no_spin_is_needed(velmora, host):
    chips = [1, 0]  # goal 0: 1 is not eligible, 0 reaches the goal at once
    host.answer("get_base_units", chips)
    best, percent = call(velmora, 100, 0, 50)
    assert (best, percent) == (0, 100.0) and best is chips[1]


def test_no_chips_raise_value_error_as_max_does(velmora, host):
    host.answer("get_base_units", [])
    with pytest.raises(ValueError, match="empty"):
        call(velmora, 100, 20, 50)


def test_host_errors_propagate_unchanged(velmora, host):
    error = ConnectionError("table gone")
    host.fail("get_base_units", error)
    with pytest.raises(ConnectionError) as raised:
        call(velmora, 100, 20, 50)
    assert raised.value is error


@pytest.mark.parametrize("chips", [[None], ["1"]])
def test_chips_that_cannot_be_compared_raise_type_error(velmora, host, chips):
    host.answer("get_base_units", chips)
    with pytest.raises(TypeError):
        call(velmora, 100, 20, 50)
