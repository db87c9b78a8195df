"""The runner's account of a stop at the table's maximums: the first kind of
region over its maximum, in the strategy's order, named in the table's words."""

from types import SimpleNamespace

import pytest

from velmora_sim.books import StakePlan
from velmora_sim.chips import CURRENCIES
from velmora_sim.stops import stop_reason


class _NextPlan:
    """Books whose next round is a given plan."""

    def __init__(self, plan):
        self.plan = plan

    def next_plan(self, balance, peak):
        return self.plan


@pytest.mark.parametrize(
    ("plan", "reason"),
    [
        # EUR maximums: split 200, straight-up 100, corner 400; the splits are tested first
        (StakePlan(1, 250.0), "the next stake of 250.00 per split (Step 1) is above the table's split maximum of 200"),
        (StakePlan(2, 150.0), "the next stake of 150.00 per number (Step 2) is above the table's straight_up maximum"),
        (StakePlan(3, 90.0, 2.0), "the next stake of 180.00 per number (Step 3, ladder 2.0) is above the table's"),
        (StakePlan(3, 50.0, 9.0), "the next stake of 450.00 per split (Step 3, ladder 9.0) is above the table's split"),
    ],
    ids=["split", "straight-up", "straight-up-before-corner", "split-first"],
)
def test_a_stop_at_a_maximum_names_the_first_kind_over_it_in_the_tables_words(plan, reason):
    settings = SimpleNamespace(balance=100000, goal=100000, loss_limit=100000)
    told = stop_reason(settings, CURRENCIES["EUR"], _NextPlan(plan), [100000.0], 100000.0)
    assert told.startswith(f"table maximum: {reason}")
