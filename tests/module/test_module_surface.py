"""The module's namespace, its functions' signatures and documentation."""

import datetime
import json
import os
import random
import subprocess
import sys
import time
import tkinter
import tkinter.simpledialog

import pytest
from helpers.velmora_names import FUNCTIONS


def test_namespace_is_bound_in_order():
    # a fresh process: tests elsewhere rebind names, which may move them
    code = (
        "import sys, types\n"
        "for name in ('Kestrova', 'Vistrel'): sys.modules[name] = types.ModuleType(name)\n"
        "import Velmora\n"
        "print(' '.join(vars(Velmora)))"
    )
    out = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True, check=True).stdout.split()
    assert out == [
        "__name__",
        "__doc__",
        "__package__",
        "__loader__",
        "__spec__",
        "__file__",
        "Kestrova",
        "time",
        "random",
        "Vistrel",
        "os",
        "tk",
        "json",
        "datetime",
        "simpledialog",
        "test",
        *FUNCTIONS,
    ]


def test_bound_services_are_the_standard_ones(velmora):
    # no `host` fixture here: these are the bindings made by the import itself
    assert {
        name: velmora.__dict__[name]
        for name in ("Kestrova", "time", "random", "Vistrel", "os", "tk", "json", "datetime", "simpledialog")
    } == {
        "Kestrova": sys.modules["Kestrova"],
        "time": time,
        "random": random,
        "Vistrel": sys.modules["Vistrel"],
        "os": os,
        "tk": tkinter,
        "json": json,
        "datetime": datetime.datetime,
        "simpledialog": tkinter.simpledialog,
    }
    assert velmora.__doc__ is None


def test_test_switch_starts_at_zero(velmora):
    assert velmora.test == 0 and type(velmora.test) is int


def test_docstrings(velmora):
    assert velmora.process_velmora_data.__doc__ == (
        "\n    HTML form parser for Velmora.\n\n    Accepts:\n"
        "      - Wait for misses (optional, int >= 0):\n"
        "          'velmora_wait', 'vl_wait', 'wait', 'wait_losses'\n"
        "      - Step-3 ladder increment (optional, float > 0):\n"
        "          'velmora_inc', 'vl_inc', 'inc', 'ladder', 'ladder_step'\n\n"
        "    Returns: (waitN:int>=0, step3_inc:float>0)\n    "
    )
    for name in ("read_data_from_file", "Velmora_Simulator", "Velmora_Percentage", "Velmora_Optimal_Base_Unit"):
        assert getattr(velmora, name).__doc__ is None
    doc = velmora.Velmora_Strategy.__doc__
    for fact in [
        "8-11",
        "17-20",
        "8, 10, 11, 12, 13, 14, 15, 17, 20, 22, 23, 24, 25, 26, 27, 29",
        "10, 11, 22, 23",
        "2.0",
        "36",
        "18",
        "9",
        "16 straight-ups",
        "11 splits",
        "31 regions",
    ]:
        assert fact in doc


MISSING = "takes exactly {n} positional arguments ({given} given)"


@pytest.mark.parametrize(
    "name, args, kwargs, message",
    [
        ("Velmora_Strategy", range(10), {}, "Velmora_Strategy() " + MISSING.format(n=11, given=10)),
        ("Velmora_Strategy", range(12), {}, "Velmora_Strategy() " + MISSING.format(n=11, given=12)),
        ("Velmora_Optimal_Base_Unit", range(7), {}, "Velmora_Optimal_Base_Unit() " + MISSING.format(n=6, given=7)),
        ("Velmora_Simulator", (1, 2), {"goal": 3}, "Velmora_Simulator() " + MISSING.format(n=4, given=3)),
        ("Velmora_Percentage", (), {"goal": 3}, "Velmora_Percentage() " + MISSING.format(n=4, given=0)),
        (
            "Velmora_Simulator",
            (1, 2, 3, 4),
            {"base_unit": 1},
            "Velmora_Simulator() got multiple values for keyword argument 'base_unit'",
        ),
        (
            "Velmora_Simulator",
            (1, 2, 3),
            {"max_loss": 4, "stake": 1},
            "Velmora_Simulator() got an unexpected keyword argument 'stake'",
        ),
        ("read_data_from_file", (), {"file_path": "x"}, "Velmora.read_data_from_file() takes no keyword arguments"),
        ("process_velmora_data", (1, 2), {}, "Velmora.process_velmora_data() takes exactly one argument (2 given)"),
    ],
)
def test_argument_errors(velmora, host, name, args, kwargs, message):
    with pytest.raises(TypeError) as caught:
        getattr(velmora, name)(*args, **kwargs)
    assert str(caught.value) == message
    assert host.calls == []  # the body was never entered


def test_keywords_must_be_strings(velmora):
    with pytest.raises(TypeError, match="keywords must be strings"):
        velmora.Velmora_Simulator(1, 2, 3, **{4: 4})


def test_strategy_binds_all_arguments_by_name_in_any_order(velmora, host):
    host.results(spins=[])
    velmora.Velmora_Strategy(
        liveStats=False,
        version="v",
        to_addr="a@b",
        number=3,
        max_loss=0,
        goal=0,
        initial_balance=10,
        base_unit=1,
        currency="EUR",
        table="t",
        casino="c",
    )
    (email,) = host.calls_to("send_email")
    assert email == ("c", "t", "a@b", "Won", "EUR", 1, 10, 10, 0, "0:00:00", "Velmora")


def test_rebinding_host_modules_redirects_later_calls(velmora, host, monkeypatch):
    seen = []

    class OtherHost:
        def __getattr__(self, name):
            seen.append(name)
            return getattr(host.kestrova, name)

    monkeypatch.setattr(velmora, "Kestrova", OtherHost())
    host.results(spins=[])
    velmora.Velmora_Strategy("c", "t", "EUR", 1, 10, 0, 0, 3, "a@b", "v", False)
    assert seen[0] == "is_light" and seen[-1] == "send_email"


def test_module_names_missing_from_the_namespace_raise_name_error(velmora, host, monkeypatch):
    monkeypatch.delattr(velmora, "Kestrova")
    with pytest.raises(NameError) as caught:
        velmora.Velmora_Strategy("c", "t", "EUR", 1, 10, 0, 0, 3, "a@b", "v", False)
    with pytest.raises(NameError) as expected:
        exec("Kestrova", {})
    # the text, and the name tracebacks use for their "Did you mean" hint
    assert (str(caught.value), caught.value.name) == (str(expected.value), expected.value.name)


def test_builtins_are_not_taken_from_the_module(velmora, host, monkeypatch, capsys):
    monkeypatch.setattr(velmora, "print", lambda *a: pytest.fail("module attribute used as print"), raising=False)
    monkeypatch.setattr(velmora, "round", lambda *a: pytest.fail("module attribute used as round"), raising=False)
    host.results(spins=[0, 0, 5])
    velmora.Velmora_Strategy("c", "t", "EUR", 1, 100, 50, 40, 3, "a@b", "v", False)
    assert "[VL] Enter Step 3: ladder = 2.0" in capsys.readouterr().out


def test_functions_call_each_other_through_the_namespace(velmora, host, monkeypatch, tmp_path):
    monkeypatch.setenv("APPDATA", str(tmp_path))
    (tmp_path / "Ambrisel").mkdir()
    (tmp_path / "Ambrisel" / "form_data.txt").write_text("{}")
    calls = []
    monkeypatch.setattr(velmora, "read_data_from_file", lambda path: calls.append(("read", path)) or {"x": 1})
    monkeypatch.setattr(velmora, "process_velmora_data", lambda data: calls.append(("process", data)) or (0, 1.0))
    host.results(spins=[])
    velmora.Velmora_Strategy("c", "t", "EUR", 1, 10, 0, 0, 0, "a@b", "v", False)
    assert calls == [("read", os.path.join(str(tmp_path), "Ambrisel", "form_data.txt")), ("process", {"x": 1})]
