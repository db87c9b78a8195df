"""The analysis tools in plain Python: what a user would run without the
compiled module. The benchmark's baseline; it must give the same numbers.

The tools themselves are the plain-Python model the tests compare the module
with (references/analysis_rendering.py), so the two cannot drift; here
they get the module's names and its "please wait" lines."""

from references.analysis_rendering import optimal_base_unit, percentage, simulator

Kestrova = None  # the host module; the benchmark binds a stand-in


def Velmora_Simulator(base_unit, initial_balance, goal, max_loss):
    return simulator(base_unit, initial_balance, goal, max_loss)


def Velmora_Percentage(base_unit, initial_balance, goal, max_loss):
    print("Please wait while calculating the probability ...")
    return percentage(base_unit, initial_balance, goal, max_loss)


def Velmora_Optimal_Base_Unit(casino, table, currency, initial_balance, goal, max_loss):
    print("Please wait while calculating the optimal base unit ...")
    base_units = Kestrova.get_base_units(casino, table, currency)
    return optimal_base_unit(base_units, initial_balance, goal, max_loss)
