"""Why a session stopped, told from the settings, the books and the final balance.

The strategy reports an outcome label decided from the balance alone: "Won",
"Lost", "Tied" or "Table Limit" (any other stop: neither up by the goal, nor
below the floor, nor back where it started). It does not say which of its
stop tests ended the session, so the runner works it out the way the
strategy tests it, in the same order:

    goal       the balance reached start + goal
    floor      the balance fell below start - loss limit (practically never:
               the strategy stops before a bet that could cross the floor)
    maximum    the next stake per region is above the table's maximum for
               its kind (splits first, then numbers, then corners)
    loss limit the next stake would take the balance below the floor

Like the books it reads (books.py), this restates in Python the stop tests
of common/progression.hpp, which the strategy and the native core share, and
their order: it is the runner's independent account of them, kept apart from
those rules on purpose, so that a fault in them shows instead of being
repeated here. The regions per step come from the native module, the
table's maximums from its currency.
"""

from __future__ import annotations

from .books import REGIONS_AT_STEP, StakePlan, StrategyBooks
from .chips import LIMIT_KINDS, Currency
from .layout import table_word

# The kinds of region the strategy tests against the table's maximums, in its order.
_TESTED_KINDS = ("split", "straight_up", "corner")


def stop_reason(settings, currency: Currency, books: StrategyBooks, balances: list, final_balance) -> str:
    initial = round(settings.balance, 2)
    floor = initial - round(settings.loss_limit, 2)
    target = initial + round(settings.goal, 2)
    if final_balance >= target:
        goal = round(settings.goal, 2)
        return (
            f"goal reached: balance {final_balance:.2f} is at least {target:.2f} "
            f"(start {initial:.2f} + goal {goal:.2f})"
        )
    if final_balance < floor:
        return f"floor: the balance {final_balance:.2f} fell below the loss-limit floor of {floor:.2f}"
    peak = max(balances[:-1], default=initial)
    plan = books.next_plan(final_balance, peak)
    over = _over_maximum(plan, currency)
    if over:
        return over
    stake = plan.total()
    if final_balance - stake < floor:
        return (
            f"loss limit: the next stake, {stake:.2f} on {REGIONS_AT_STEP[plan.step]} regions ({_describe(plan)}), "
            f"could have taken the balance from {final_balance:.2f} to {final_balance - stake:.2f}, below the floor "
            f"of {floor:.2f}"
        )
    return "no stop test of the strategy explains the stop"


def _over_maximum(plan: StakePlan, currency: Currency) -> str:
    for kind in _TESTED_KINDS:
        unit = plan.unit(kind)
        limit = currency.limits[LIMIT_KINDS.index(kind)]
        if unit > 0 and round(unit, 2) > limit:
            stake = _amount(round(unit, 2))
            return (
                f"table maximum: the next stake of {stake} per {table_word(kind)} ({_describe(plan)}) "
                f"is above the table's {kind} maximum of {limit:.2f}"
            )
    return ""


def _amount(value: float) -> str:
    """Two decimals, or three significant digits for amounts no table takes (a ladder step of 1e308)."""
    return f"{value:.2f}" if abs(value) < 1e12 else f"{value:.3g}"


def _describe(plan: StakePlan) -> str:
    return f"Step 3, ladder {plan.ladder}" if plan.step == 3 else f"Step {plan.step}"
