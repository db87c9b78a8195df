"""Chip breakdowns and optimiser plans as the host returns them."""

import pytest
from helpers.session_helpers import interpreter_error, play

from references.table_layout import STRAIGHTS

C, T, CUR, V = "Lumen", "T1", "USD", "v2"


def step1_calls(host):
    names = host.names()
    start = names.index("find_best_combination")
    end = names.index("bet_time_closed", start)
    return host.calls[start + 1 : end]


def test_breakdown_is_placed_chip_major(velmora, host):
    host.results(spins=[0, 5])
    host.answer("find_best_combination", lambda c, t, cur, amount, v: {0.2: 1, 0.1: 1})
    play(velmora, base_unit=0.3, max_loss=20)
    straights = host.after("find_best_combination", 2)[1:]
    expected = []
    for chip in (0.2, 0.1):
        expected.append(("click_at_base_unit", (C, T, CUR, chip, 996.7, 1000, V), {}))
        for n in STRAIGHTS:
            expected += [("click_on_number", (C, T, n), {}), ("sleep", (0.05,), {})]
    assert straights[: len(expected)] == expected


def test_a_count_repeats_each_region_before_the_next(velmora, host):
    host.results(spins=[5])
    host.answer("find_best_combination", lambda *a: {1: 3})
    play(velmora, base_unit=3, initial_balance=100, max_loss=40)
    calls = step1_calls(host)
    assert calls[:7] == [
        ("click_at_base_unit", (C, T, CUR, 1, 100, 100, V), {}),
        *[("click_on_cheval", (C, T, 8, 11), {}), ("sleep", (0.05,), {})] * 3,
    ]
    assert len(calls) == 1 + 11 * 3 * 2


@pytest.mark.parametrize(
    "breakdown, names",
    [
        ({}, []),  # nothing selected, nothing clicked
        ({5: 0}, ["click_at_base_unit"]),  # selected, no region clicked
        ({5: -2, 1: 1}, ["click_at_base_unit", "click_at_base_unit"] + ["click_on_cheval", "sleep"] * 11),
    ],
)
def test_breakdown_edges(velmora, host, breakdown, names):
    host.results(spins=[5])
    host.answer("find_best_combination", lambda *a: breakdown)
    play(velmora, initial_balance=100, max_loss=20)
    assert [name for name, _, _ in step1_calls(host)] == names


class Items:
    def __init__(self, items):
        self._items = items

    def items(self):
        return self._items


BREAKDOWN_LOOP = """
for bu, cnt in unit_counts.items():
    for _ in range(cnt):
        pass
"""


@pytest.mark.parametrize(
    "breakdown",
    [{1: 1.5}, Items([(1,)]), Items([(1, 1, 1)]), Items([[1, 1, 1]]), Items([5]), [1, 2]],
    ids=["float-count", "short-item", "long-tuple-item", "long-list-item", "int-item", "no-items"],
)
def test_malformed_breakdown_ends_the_session(velmora, host, breakdown):
    host.results(spins=[5])
    host.answer("find_best_combination", lambda *a: breakdown)
    with pytest.raises(Exception) as caught:
        play(velmora, initial_balance=100, max_loss=20)
    assert (type(caught.value), str(caught.value)) == interpreter_error(BREAKDOWN_LOOP, unit_counts=breakdown)
    assert "save_data" not in host.names()


def continuation(velmora, host, plan, **overrides):
    host.results(spins=[0, 0, 0, 5])
    host.answer("optimize_bet_placement", plan)
    play(velmora, **dict(dict(goal=5000, max_loss=250), **overrides))
    names = host.names()
    start = names.index("optimize_bet_placement")
    return host.calls[start + 1 : names.index("bet_time_closed", start)]


def test_a_layer_without_a_chip_still_presses_double(velmora, host):
    calls = continuation(velmora, host, ([0], [2]))
    assert calls == [("sleep", (0.2,), {}), ("click_at_double", (C, T, 1000, V), {})] * 2


def test_an_empty_plan_places_nothing(velmora, host):
    assert continuation(velmora, host, ([], [])) == []


@pytest.mark.parametrize(
    "plan",
    [5, None, ([1], [0], [0]), [[1], [0], [0]], {1: 2, 3: 4, 5: 6}, "abc", ([1],), {}, range(3)],
    ids=["int", "none", "tuple-of-3", "list-of-3", "dict-of-3", "str", "tuple-of-1", "empty-dict", "range"],
)
def test_a_plan_that_does_not_unpack(velmora, host, plan):
    with pytest.raises(Exception) as caught:
        continuation(velmora, host, plan)
    assert (type(caught.value), str(caught.value)) == interpreter_error("bets, doubles = res", res=plan)


def test_short_doubles_fail_after_the_earlier_layers_were_clicked(velmora, host):
    with pytest.raises(IndexError):
        continuation(velmora, host, ([1, 1], [0]))
    names = host.names()
    start = names.index("optimize_bet_placement")
    # both layers are on the table when the missing entry is read
    assert names[start + 1 :].count("click_on_square") == 8
    assert names[-1] == "sleep"
