"""The analysis tools in plain Python: what a user would run without the
compiled module. The benchmark's baseline; it must give the same numbers."""

import random

Kestrova = None  # the host module; the benchmark binds a stand-in


def Velmora_Simulator(base_unit, initial_balance, goal, max_loss):
    balance = initial_balance
    fibonacci = [1, 1]
    bet_sequence_index = 0
    while (
        balance >= (initial_balance - max_loss) + (13 * base_unit) * fibonacci[bet_sequence_index]
        and balance < initial_balance + goal
    ):
        bet_amount = (fibonacci[bet_sequence_index] * base_unit) * 13
        result = random.randint(0, 36)
        balance = balance - bet_amount
        if 1 <= result <= 13:
            balance = balance + round(36 * fibonacci[bet_sequence_index] * base_unit, 2)
            fibonacci = [1, 1]
            bet_sequence_index = 0
        else:
            if bet_sequence_index + 1 >= len(fibonacci):
                fibonacci.append(fibonacci[-1] + fibonacci[-2])
            bet_sequence_index = bet_sequence_index + 1
    return "yes" if balance >= initial_balance + goal else "no"


def _percentage(base_unit, initial_balance, goal, max_loss):
    result = 0
    repetition = 1000
    for _ in range(repetition):
        if Velmora_Simulator(base_unit, initial_balance, goal, max_loss) == "yes":
            result += 1
    return round(result * 100 / repetition, 2)


def Velmora_Percentage(base_unit, initial_balance, goal, max_loss):
    print("Please wait while calculating the probability ...")
    return _percentage(base_unit, initial_balance, goal, max_loss)


def Velmora_Optimal_Base_Unit(casino, table, currency, initial_balance, goal, max_loss):
    print("Please wait while calculating the optimal base unit ...")
    percentages = []
    base_units = Kestrova.get_base_units(casino, table, currency)
    for base_unit in base_units:
        if base_unit <= goal and base_unit <= initial_balance and base_unit <= max_loss:
            percentages.append(_percentage(base_unit, initial_balance, goal, max_loss))
        else:
            percentages.append(0.0)
    max_percentage = max(percentages)
    index = percentages.index(max_percentage)
    return base_units[index], max_percentage
