"""A host's use of both modules, written against their type stubs.

Never run: the suite type-checks it with mypy as installed, so every public
function must resolve to its stub and accept what a host passes. Each
`type: ignore[...]` marks a call the stubs must reject; mypy reports an
ignore that is not needed, so a stub that lost its types fails the check.
"""

from types import ModuleType
from typing import Any, Literal, assert_type

import Plinthor
import Velmora


def read_settings(path: str) -> tuple[int, float]:
    data: Any = Velmora.read_data_from_file(path)
    Velmora.read_data_from_file(file_path=path)  # type: ignore[call-arg]
    return assert_type(Velmora.process_velmora_data(data), tuple[int, float])


def play(host_table: ModuleType, chart: ModuleType) -> None:
    Velmora.Kestrova = host_table
    Velmora.Vistrel = chart
    Velmora.test = 1
    Velmora.Velmora_Strategy("casino", "table", "EUR", 1, 500, 50, 200, [0, 1.0], "player@example.org", "v1", True)
    ended = Velmora.Velmora_Strategy(  # type: ignore[func-returns-value]
        "casino", "table", "EUR", 1, 500, 50, 200, 3, "player@example.org", "v1", liveStats=False
    )
    print(ended)
    Velmora.Velmora_Strategy(casino="casino", table="table")  # type: ignore[call-arg]


def estimate(base_unit: float) -> tuple[Any, float]:
    outcome = Velmora.Velmora_Simulator(base_unit, initial_balance=500, goal=50, max_loss=200)
    assert_type(outcome, Literal["yes", "no"])
    share = assert_type(Velmora.Velmora_Percentage(base_unit, 500, 50, 200), float)
    Velmora.Velmora_Percentage(base_unit, 500, 50)  # type: ignore[call-arg]
    best = Velmora.Velmora_Optimal_Base_Unit("casino", "table", "EUR", 500, 50, max_loss=share)
    return assert_type(best, tuple[Any, float])


def install(host_folder: str) -> str:
    Plinthor.add_code_after_line(host_folder + "/index.html", Plinthor.code1, "<option")
    Plinthor.add_code_after_two_lines(file_path=host_folder + "/index.html", code_to_add="x", target_line="y")
    Plinthor.add_code_after_three_lines(host_folder + "/scripts.js", Plinthor.code4, target_line="z")
    Plinthor.add_code_after_line(host_folder + "/index.html", 7, "<option")  # type: ignore[arg-type]
    return assert_type(Plinthor.code2 + Plinthor.code3, str)
