"""Velmora_Simulator: one simulated session, compared with the plain-Python
model draw for draw (result and the shared generator's state afterwards)."""

import math
import random

import pytest

from references.analysis_rendering import ScriptedRandom, seeded, simulator

SESSIONS = 40  # per seed: enough to run through many losing streaks


class Money(float):
    """A float subclass: its arithmetic is Python's business."""


ARGUMENTS = [
    pytest.param((1, 100, 20, 50), id="ints"),
    pytest.param((0.1, 1000, 100, 500), id="float-unit"),
    pytest.param((0.3, 77.7, 12.5, 40.1), id="floats"),
    pytest.param((2, 1000.5, 300, 900), id="int-unit-float-balance"),
    pytest.param((0.07, 10, 3.3, 9.99), id="odd-cents"),
    pytest.param((True, 100, 20, 50), id="bool-unit"),
    pytest.param((-0.5, 100, 20, 50), id="negative-unit"),
    pytest.param((1, 100, math.inf, 60), id="infinite-goal"),
    pytest.param((1, 100, math.nan, 60), id="nan-goal"),
    pytest.param((math.nan, 100, 20, 50), id="nan-unit"),
    pytest.param((-math.inf, 100, 20, 50), id="minus-infinite-unit"),
    pytest.param((1, 100, 20, -math.inf), id="minus-infinite-loss"),
    pytest.param((2**60, 2**64, 2**62, 2**63), id="ints-beyond-doubles"),
    pytest.param((1, 2**52, 20, 50), id="balance-near-2**53"),
    # Ints this large leave only eight exact Fibonacci positions: a longer
    # losing run carries the session over to Python objects mid-way.
    pytest.param((2**40, 2**49, 2**45, 2**49), id="long-streak-leaves-the-exact-range"),
    pytest.param((Money(0.5), 100, 20, 50), id="float-subclass"),
    pytest.param((1e-3, 1, 0.2, 1), id="long-losing-streaks"),
]


def many_sessions(function, args):
    return [function(*args) for _ in range(SESSIONS)]


@pytest.mark.parametrize("args", ARGUMENTS)
@pytest.mark.parametrize("seed", [0, 7, 2024])
def test_matches_the_python_model_and_leaves_the_same_generator_state(velmora, args, seed):
    assert seeded(seed, many_sessions, velmora.Velmora_Simulator, args) == seeded(seed, many_sessions, simulator, args)


def test_a_long_session_matches_through_the_mirrored_generator(velmora):
    # Many thousand spins: past the direct draws, across generator blocks.
    args = (0.01, 1000, 200, 900)
    expected = seeded(3, simulator, *args)
    assert seeded(3, velmora.Velmora_Simulator, *args) == expected


@pytest.mark.parametrize(
    "outcomes, answer, draws",
    [
        pytest.param([5], "yes", 1, id="win-at-once: 100-13+36=123"),
        pytest.param([0, 0], "no", 2, id="two-losses: 74 cannot stake 26 above 50"),
        pytest.param([0, 7, 0, 0, 0], "no", 5, id="win-resets-the-sequence: 87, 110, 97, 84, 58"),
        pytest.param([0, 7, 13], "yes", 3, id="loss-win-win: 87, 110, 133"),
        pytest.param([14, 1, 36, 0, 13], "yes", 5, id="edges-of-the-win-range: 87, 110, 97, 84, 130"),
    ],
)
def test_worked_sessions_with_scripted_results(velmora, monkeypatch, outcomes, answer, draws):
    scripted = ScriptedRandom(*outcomes)
    monkeypatch.setattr(velmora, "random", scripted)
    assert velmora.Velmora_Simulator(1, 100, 20, 50) == answer
    assert scripted.calls == [(0, 36)] * draws


def test_a_balance_landing_exactly_on_the_goal_is_a_yes(velmora, monkeypatch):
    monkeypatch.setattr(velmora, "random", ScriptedRandom(5))
    assert velmora.Velmora_Simulator(1, 100, 23, 50) == "yes"


@pytest.mark.parametrize(
    "args, answer",
    [
        pytest.param((1, 100, 0, 50), "yes", id="goal-zero"),
        pytest.param((1, 100, -5, 50), "yes", id="goal-negative"),
        pytest.param((5, 100, 20, 64), "no", id="first-stake-unaffordable"),
        pytest.param((0, 100, 0, 50), "yes", id="zero-unit-goal-reached"),
        pytest.param((0, 100, 20, -1), "no", id="zero-unit-no-first-bet"),
    ],
)
def test_sessions_that_never_spin_draw_nothing(velmora, monkeypatch, args, answer):
    monkeypatch.delattr(velmora, "random")  # a draw would raise NameError
    assert velmora.Velmora_Simulator(*args) == answer


@pytest.mark.parametrize("unit", [0, 0.0, -0.0, False])
def test_a_zero_unit_that_would_spin_for_ever_is_refused(velmora, unit):
    random.seed(1)
    before = random.getstate()
    with pytest.raises(ValueError, match="base_unit is 0"):
        velmora.Velmora_Simulator(unit, 100, 20, 50)
    assert random.getstate() == before


def test_a_zero_unit_is_refused_with_any_random_too(velmora, monkeypatch):
    scripted = ScriptedRandom()
    monkeypatch.setattr(velmora, "random", scripted)
    with pytest.raises(ValueError):
        velmora.Velmora_Simulator(0, 100, 20, 50)
    assert scripted.calls == []


@pytest.mark.parametrize(
    "args",
    [
        pytest.param((None, 100, 20, 50), id="unit-none"),
        pytest.param(("1", 100, 20, 50), id="unit-string"),
        pytest.param((1, None, 20, 50), id="balance-none"),
        pytest.param((1, 100, "20", 50), id="goal-string"),
        pytest.param((1, 100, 20, None), id="loss-none"),
    ],
)
def test_bad_arguments_raise_the_type_error_python_raises(velmora, args):
    with pytest.raises(TypeError):
        simulator(*args)
    with pytest.raises(TypeError):
        velmora.Velmora_Simulator(*args)


def test_a_rebound_random_object_is_used(velmora, monkeypatch):
    monkeypatch.setattr(velmora, "random", random.Random(11))
    ours = [velmora.Velmora_Simulator(0.2, 50, 10, 30) for _ in range(30)]
    expected_rng = random.Random(11)
    assert ours == [simulator(0.2, 50, 10, 30, rng=expected_rng) for _ in range(30)]
    assert velmora.random.getstate() == expected_rng.getstate()


def test_a_patched_randint_on_the_standard_module_is_honoured(velmora, monkeypatch):
    scripted = ScriptedRandom(0, 0)
    monkeypatch.setattr(random, "randint", scripted.randint)
    assert velmora.Velmora_Simulator(1, 100, 20, 50) == "no"
    assert len(scripted.calls) == 2


def test_results_are_the_python_strings(velmora, monkeypatch):
    monkeypatch.setattr(velmora, "random", ScriptedRandom(5))
    answer = velmora.Velmora_Simulator(base_unit=1, initial_balance=100, goal=20, max_loss=50)
    assert type(answer) is str and answer == "yes"


# Payouts whose exact value lies a hair from half a cent: round(x, 2) must
# take the exact path. The goal is the balance after one win as Python
# computes it, and the next double above it: a payout off by one bit ends
# the session at the wrong spin.
NEAR_HALF_CENT_UNITS = [(n + 0.5) / 3600 for n in (0, 1, 2, 7, 99, 12345)] + [0.000125, 0.125 / 36]


@pytest.mark.parametrize("unit", NEAR_HALF_CENT_UNITS)
@pytest.mark.parametrize("above", [False, True])
def test_payout_rounding_near_half_cents(velmora, unit, above):
    after_win = (0.0 - (1 * unit) * 13) + round(36 * 1 * unit, 2)
    goal = math.nextafter(after_win, math.inf) if above else after_win
    win_first = next(s for s in range(100) if random.seed(s) or 1 <= random.randint(0, 36) <= 13)
    args = (unit, 0.0, goal, 1000)
    assert seeded(win_first, velmora.Velmora_Simulator, *args) == seeded(win_first, simulator, *args)
