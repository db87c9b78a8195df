"""Velmora_Percentage: 1000 simulated sessions, compared with the
plain-Python model (result and generator state), and its use of whatever is
bound as Velmora_Simulator."""

import random

import pytest

from references.analysis_rendering import ScriptedRandom, percentage, seeded, simulator

WAIT_LINE = "Please wait while calculating the probability ...\n"


@pytest.mark.parametrize(
    "args",
    [
        pytest.param((1, 100, 20, 50), id="short-sessions"),
        pytest.param((0.1, 1000, 100, 500), id="long-sessions"),
        pytest.param((0.25, 99.5, 10.25, 60), id="floats"),
        pytest.param((3, 2**70, 40, 100), id="ints-beyond-doubles"),
    ],
)
def test_matches_the_python_model_and_leaves_the_same_generator_state(velmora, args):
    assert seeded(5, velmora.Velmora_Percentage, *args) == seeded(5, percentage, *args)


def test_prints_its_line_once_and_returns_a_float(velmora, capsys):
    result = velmora.Velmora_Percentage(1, 100, 20, 50)
    assert capsys.readouterr().out == WAIT_LINE
    assert type(result) is float and 0.0 <= result <= 100.0


@pytest.mark.parametrize(
    "args, expected",
    [
        pytest.param((1, 100, 0, 50), 100.0, id="goal-reached-at-start"),
        pytest.param((5, 100, 20, 64), 0.0, id="first-stake-unaffordable"),
    ],
)
def test_sessions_decided_before_any_spin(velmora, args, expected):
    random.seed(2)
    before = random.getstate()
    assert velmora.Velmora_Percentage(*args) == expected
    assert random.getstate() == before


class CountingSimulator:
    """A Velmora_Simulator that answers from a function of the call number."""

    def __init__(self, answer):
        self.answer = answer
        self.calls = []

    def __call__(self, *args, **kwargs):
        self.calls.append((args, kwargs))
        return self.answer(len(self.calls))


class AlwaysEqual:
    def __eq__(self, other):
        return True


@pytest.mark.parametrize(
    "answer, expected",
    [
        pytest.param(lambda n: "yes" if n <= 537 else "no", 53.7, id="537-of-1000"),
        pytest.param(lambda n: "yes" if n % 3 == 0 else "no", 33.3, id="333-of-1000"),
        pytest.param(lambda n: "YES", 0.0, id="other-texts-count-nothing"),
        pytest.param(lambda n: AlwaysEqual(), 100.0, id="compared-as-python-compares"),
    ],
)
def test_a_rebound_simulator_is_called_1000_times(velmora, monkeypatch, answer, expected):
    fake = CountingSimulator(answer)
    monkeypatch.setattr(velmora, "Velmora_Simulator", fake)
    assert velmora.Velmora_Percentage(0.5, 200, 30, 80) == expected
    assert fake.calls == [((0.5, 200, 30, 80), {})] * 1000


def test_the_simulator_is_looked_up_for_every_run(velmora, monkeypatch):
    # The first ten runs go to a stand-in that then restores the module's own.
    own = velmora.Velmora_Simulator

    def stand_in(*args):
        if len(calls) == 9:
            velmora.Velmora_Simulator = own
        calls.append(args)
        return "yes"

    calls = []
    monkeypatch.setattr(velmora, "Velmora_Simulator", stand_in)
    random.seed(8)
    result = velmora.Velmora_Percentage(1, 100, 20, 50)
    state = random.getstate()

    random.seed(8)
    wins = sum(simulator(1, 100, 20, 50) == "yes" for _ in range(990))
    assert len(calls) == 10
    assert (result, state) == (round((10 + wins) * 100 / 1000, 2), random.getstate())


def test_the_own_simulator_honours_a_rebound_random(velmora, monkeypatch):
    scripted = ScriptedRandom(*([5] * 1000))
    monkeypatch.setattr(velmora, "random", scripted)
    assert velmora.Velmora_Percentage(1, 100, 20, 50) == 100.0
    assert len(scripted.calls) == 1000


def test_a_zero_unit_is_refused_after_the_line(velmora, capsys):
    with pytest.raises(ValueError, match="base_unit is 0"):
        velmora.Velmora_Percentage(0, 100, 20, 50)
    assert capsys.readouterr().out == WAIT_LINE


@pytest.mark.parametrize("args", [(None, 100, 20, 50), (1, "100", 20, 50)])
def test_bad_arguments_raise_type_error(velmora, args):
    with pytest.raises(TypeError):
        velmora.Velmora_Percentage(*args)
