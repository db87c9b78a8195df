"""The three analysis tools written out in plain Python: the oracle the tests
compare the module with, draw for draw, and the benchmark's baseline
(bench/baseline.py gives them the module's names).

`rng` stands for the module's `random`, `simulate` for its
`Velmora_Simulator` and `estimate` for a quiet `Velmora_Percentage`.
"""

import random


def simulator(base_unit, initial_balance, goal, max_loss, rng=random):
    balance = initial_balance
    fibonacci = [1, 1]
    bet_sequence_index = 0
    while (
        balance >= (initial_balance - max_loss) + (13 * base_unit) * fibonacci[bet_sequence_index]
        and balance < initial_balance + goal
    ):
        bet_amount = (fibonacci[bet_sequence_index] * base_unit) * 13
        result = rng.randint(0, 36)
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


def percentage(base_unit, initial_balance, goal, max_loss, simulate=simulator):
    result = 0
    repetition = 1000
    for _ in range(repetition):
        if simulate(base_unit, initial_balance, goal, max_loss) == "yes":
            result += 1
    return round(result * 100 / repetition, 2)


def optimal_base_unit(base_units, initial_balance, goal, max_loss, estimate=percentage):
    percentages = []
    for base_unit in base_units:
        if base_unit <= goal and base_unit <= initial_balance and base_unit <= max_loss:
            percentages.append(estimate(base_unit, initial_balance, goal, max_loss))
        else:
            percentages.append(0.0)
    max_percentage = max(percentages)
    index = percentages.index(max_percentage)
    return base_units[index], max_percentage


def seeded(seed, function, *args, **kwargs):
    """`function(*args)` after random.seed(seed): its result and the generator
    state it leaves (or the type of the exception it raises)."""
    random.seed(seed)
    try:
        result = function(*args, **kwargs)
    except Exception as error:  # the type is what the module must match
        result = type(error)
    return result, random.getstate()


class ScriptedRandom:
    """A `random` whose randint answers from a script and records its calls."""

    def __init__(self, *results):
        self.results = list(results)
        self.calls = []

    def randint(self, a, b):
        self.calls.append((a, b))
        return self.results.pop(0)
