"""The Velmora scheme written plainly in Python, for checking the native core.

Every session of a tiny setting is followed result by result (all 37
pockets at every spin), with the strategy's own arithmetic on Python floats.
"""

from __future__ import annotations

from collections import defaultdict

from references.table_layout import CORNERS, SPLITS, STRAIGHTS
from velmora_sim.chips import CURRENCIES


def _payout(step, r, base_unit, ladder):
    payout = 0.0
    if step >= 2 and r in STRAIGHTS:
        payout += 36.0 * (base_unit if step == 2 else base_unit * ladder)
    split_amt = base_unit if step <= 2 else base_unit * ladder
    for a, b in SPLITS:
        if r in (a, b):
            payout += 18.0 * split_amt
    if step >= 3:
        for tl in CORNERS:
            if r in (tl, tl + 1, tl + 3, tl + 4):
                payout += 9.0 * (base_unit * ladder)
    return payout


def enumerate_sessions(base_unit, balance, goal, max_loss, ladder_step, currency="EUR", max_spins=2000, left=1e-14):
    """Final balance -> probability, the expected spins and money wagered, and
    the probability of the sessions still going when the enumeration stopped.

    Spin by spin, every session still going is continued with each of the 37
    results; sessions that are in the same state after the same number of
    spins are carried on together (their futures are the same). A session
    can come back to a state it was in (a Step-3 win exactly at the peak), so
    the enumeration stops once less than `left` is still going."""
    rules = _Rules(base_unit, balance, goal, max_loss, ladder_step, currency)
    finals = defaultdict(float)
    totals = {"spins": 0.0, "wagered": 0.0}
    going = {rules.start: 1.0}  # (step, ladder, balance, peak) -> probability
    for _ in range(max_spins):
        following = defaultdict(float)
        for state, probability in going.items():
            total_bet = rules.bet(state)
            if total_bet is None:
                finals[state[2]] += probability
                continue
            totals["spins"] += probability
            totals["wagered"] += probability * total_bet
            for after in rules.spins(state, total_bet):
                if rules.ended(after):
                    finals[after[2]] += probability / 37
                else:
                    following[after] += probability / 37
        going = following
        if sum(going.values()) < left:
            return dict(finals), totals, sum(going.values())
    raise AssertionError("the setting is not tiny enough to enumerate")


def reachable_states(base_unit, balance, goal, max_loss, ladder_step, currency="EUR"):
    """The states a session can reach, by peak, and the final balances that a
    spin ends sessions at (each a state of its own): ({peak: count}, {balance})."""
    rules = _Rules(base_unit, balance, goal, max_loss, ladder_step, currency)
    seen, ended, frontier = {rules.start}, set(), [rules.start]
    while frontier:
        state = frontier.pop()
        total_bet = rules.bet(state)
        if total_bet is None:
            continue
        for after in rules.spins(state, total_bet):
            if rules.ended(after):
                ended.add(after[2])
            elif after not in seen:
                seen.add(after)
                frontier.append(after)
    by_peak = defaultdict(int)
    for state in seen:
        by_peak[state[3]] += 1
    return dict(by_peak), ended


class _Rules:
    """One spin of the scheme on states (step, ladder, balance, peak)."""

    def __init__(self, base_unit, balance, goal, max_loss, ladder_step, currency):
        self.limits = CURRENCIES[currency].limits
        self.base_unit, self.ladder_step = base_unit, ladder_step
        self.initial, self.goal, self.max_loss = round(balance, 2), round(goal, 2), round(max_loss, 2)
        self.start = (1, 2.0, self.initial, self.initial)

    def bet(self, state):
        """The stake of the state's next spin, or None when the session stops before it."""
        step, ladder, balance, _ = state
        unit = self.base_unit if step <= 2 else self.base_unit * ladder
        kinds = [1] + ([0] if step >= 2 else []) + ([3] if step >= 3 else [])
        regions = 11 if step == 1 else 27 if step == 2 else 31
        total_bet = round(unit * regions, 2)
        if any(round(unit, 2) > self.limits[kind] for kind in kinds) or (
            balance - total_bet < self.initial - self.max_loss or balance >= self.initial + self.goal
        ):
            return None
        return total_bet

    def spins(self, state, total_bet):
        """The state after each of the 37 results."""
        step, ladder, balance, peak = state
        staked = round(balance - total_bet, 2)
        return [
            _after(step, ladder, staked, peak, _payout(step, r, self.base_unit, ladder), self.ladder_step)
            for r in range(37)
        ]

    def ended(self, state):
        return state[2] < self.initial - self.max_loss or state[2] >= self.initial + self.goal


def _after(step, ladder, staked, peak, payout, ladder_step):
    if payout > 0.0:
        balance = round(staked + round(payout, 2), 2)
        if step < 3 or balance >= peak:
            return 1, 2.0, balance, max(peak, balance)
        lowered = ladder - ladder_step
        return step, lowered if lowered > 2.0 else 2.0, balance, max(peak, balance)
    if step < 3:
        return step + 1, 2.0, staked, peak
    return step, ladder + ladder_step, staked, peak
