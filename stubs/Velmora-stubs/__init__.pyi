"""Type stub for the Velmora strategy module (a compiled extension)."""

import json as json
import os as os
import random as random
import time as time
import tkinter
from datetime import datetime as datetime
from tkinter import simpledialog as simpledialog
from types import ModuleType
from typing import Any, Literal

tk = tkinter  # bound under its short name, as the module binds it

Kestrova: ModuleType
Vistrel: ModuleType
test: int

def read_data_from_file(file_path: Any, /) -> Any: ...
def process_velmora_data(data: Any, /) -> tuple[int, float]: ...
def Velmora_Strategy(
    casino: Any,
    table: Any,
    currency: Any,
    base_unit: float,
    initial_balance: float,
    goal: float,
    max_loss: float,
    number: Any,
    to_addr: Any,
    version: Any,
    liveStats: Any,
) -> None: ...
def Velmora_Simulator(
    base_unit: float, initial_balance: float, goal: float, max_loss: float
) -> Literal["yes", "no"]: ...
def Velmora_Percentage(base_unit: float, initial_balance: float, goal: float, max_loss: float) -> float: ...
def Velmora_Optimal_Base_Unit(
    casino: Any, table: Any, currency: Any, initial_balance: float, goal: float, max_loss: float
) -> tuple[Any, float]: ...
