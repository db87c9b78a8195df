"""The analysis tools driven with arbitrary values, a hostile host and a
hostile random source.

Velmora_Simulator answers "yes" or "no", Velmora_Percentage a float from 0
to 100, Velmora_Optimal_Base_Unit a pair, or the call raises an error that
was really raised (the same object) or that the interpreter made; never a
SystemError, never a dead interpreter. The module's `random`, its own
simulator and percentage may be replaced by host operations that answer
anything, raise, reseed or draw from the standard generator in between,
remove module names or rebind them; the operation budget ends what would
otherwise run on. A second test keeps the standard generator and plain
numbers, the tools' fast native path. Each example runs in a forked child.
"""

import math

from helpers.forked_case import run_forked
from helpers.fuzz_settings import fuzz
from helpers.hostile_host import BudgetSpent, HostileHost, HostilePlan, plans
from helpers.hostile_values import check_error, values
from hypothesis import given
from hypothesis import strategies as st

TOOLS = ["Velmora_Simulator", "Velmora_Percentage", "Velmora_Optimal_Base_Unit"]
own = {}
AMOUNTS = ["initial_balance", "goal", "max_loss"]

sane_amounts = st.fixed_dictionaries(
    {
        "base_unit": st.sampled_from([1, 0.5, 2.5, 5, 0, -1]),
        "initial_balance": st.sampled_from([100, 250.5, 40]),
        "goal": st.sampled_from([20, 0, -5, 60.25]),
        "max_loss": st.sampled_from([50, 10, 200]),
    }
)
# A goal or loss limit of +inf (or one far beyond the stakes) makes a session
# that no loss limit or goal ends, in Python as here: not asked for.
plain_amounts = st.one_of(
    st.integers(min_value=-300, max_value=300),
    st.floats(min_value=-300, max_value=300),
    st.sampled_from([math.nan, -math.inf, True, False, 0.125]),
)
plain_balances = st.one_of(plain_amounts, st.just(math.inf))


def chips_only(chips):
    """A host that answers get_base_units with `chips` and nothing else."""
    return HostilePlan(answers={"get_base_units": [chips]}, budget=1, results=[0], test_switch=0)


def call(velmora, tool, amounts, by_name):
    """Calls the module's own tool (`own` keeps them: the namespace may be rebound)."""
    function = own[tool]
    if tool == "Velmora_Optimal_Base_Unit":
        args = {"casino": "Lumen", "table": "T1", "currency": "USD", **{k: amounts[k] for k in AMOUNTS}}
    else:
        args = amounts
    return function(**args) if by_name else function(*args.values())


def check_result(tool, result):
    if tool == "Velmora_Simulator":
        assert result in ("yes", "no") and type(result) is str
    elif tool == "Velmora_Percentage":
        assert type(result) is float and 0.0 <= result <= 100.0
    else:
        assert type(result) is tuple and len(result) == 2


@fuzz
@given(
    tool=st.sampled_from(TOOLS),
    amounts=sane_amounts,
    spoiled=st.dictionaries(st.sampled_from(["base_unit", *AMOUNTS]), values, max_size=2),
    plan=plans(max_budget=3000),
    replaced=st.sets(st.sampled_from(["Velmora_Simulator", "Velmora_Percentage"])),
    by_name=st.booleans(),
)
def test_the_analysis_tools_against_hostile_values_return_or_raise(
    velmora, tool, amounts, spoiled, plan, replaced, by_name
):
    own.update((name, getattr(velmora, name)) for name in TOOLS)

    def case():
        HostileHost(plan, velmora).install().rebind("random", *replaced)
        try:
            result = call(velmora, tool, {**amounts, **spoiled}, by_name)
        except BaseException as error:
            check_error(error, BudgetSpent)
        else:
            check_result(tool, result)

    run_forked(case)


@fuzz
@given(
    tool=st.sampled_from(TOOLS),
    base_unit=st.sampled_from([1, 0.5, 2, 5, 0, -1, True, 0.125]),
    amounts=st.fixed_dictionaries(
        {"initial_balance": plain_balances, "goal": plain_amounts, "max_loss": plain_amounts}
    ),
    chips=st.one_of(
        st.lists(st.sampled_from([0.5, 1, 2, 5, 25, 0, -1, True]), max_size=5),
        st.tuples(st.sampled_from([1, 5]), st.sampled_from([0.5, 2])),
    ),
    seed=st.integers(min_value=0, max_value=2**32),
)
def test_the_analysis_tools_with_the_standard_generator_return_or_raise(velmora, tool, base_unit, amounts, chips, seed):
    own.update((name, getattr(velmora, name)) for name in TOOLS)

    def case():
        import random

        random.seed(seed)
        host = HostileHost(chips_only(chips), velmora).install()
        try:
            result = call(velmora, tool, {"base_unit": base_unit, **amounts}, True)
        except ValueError as error:  # a zero base unit, or no chips at all
            check_error(error)
        else:
            check_result(tool, result)
        assert host.operations == (1 if tool == "Velmora_Optimal_Base_Unit" else 0)

    run_forked(case)
