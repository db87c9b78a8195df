"""The Velmora scheme written plainly in Python, for checking the native core.

Every session of a tiny setting is followed result by result (all 37
pockets at every spin), with the strategy's own arithmetic on Python floats;
larger settings are solved as a chain over the states a session can reach.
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


def solve_chain(base_unit, balance, goal, max_loss, ladder_step, currency="EUR", settled=1e-17):
    """The odds of a setting from the chain of its reachable states:
    ({final balance: probability}, {"spins": ..., "wagered": ..., "states": ...}),
    the states counting those a session plays on and the final balances a
    spin ends it at.

    Each state's expected visits are found peak by peak, lowest first (the
    peak only rises): within a peak by sweeps until no state's visits move by
    `settled`, the highest balances first (a loss, the likeliest move, lowers
    the balance), then what leaves the peak is passed on to higher ones or
    to the final balances."""
    rules = _Rules(base_unit, balance, goal, max_loss, ladder_step, currency)
    moves, stops = _chain(rules)
    by_peak = defaultdict(list)
    for state in moves.keys() | stops:
        by_peak[state[3]].append(state)
    finals = defaultdict(float)
    totals = {"spins": 0.0, "wagered": 0.0, "states": len(moves) + len(stops) + len(_ended(moves))}
    inflow = defaultdict(float, {rules.start: 1.0})
    for peak in sorted(by_peak):
        states = sorted(by_peak[peak], key=lambda state: -state[2])
        visits = _visits_within(states, moves, inflow, peak, settled)
        for state, seen in visits.items():
            if state in stops:
                finals[state[2]] += seen
                continue
            total_bet, after = moves[state]
            totals["spins"] += seen
            totals["wagered"] += seen * total_bet
            for following, probability in after.items():
                if following in moves or following in stops:
                    if following[3] != peak:
                        inflow[following] += seen * probability
                else:
                    finals[following] += seen * probability
    return dict(finals), totals


def _chain(rules):
    """Every reachable state's stake and moves ({next state or final balance:
    probability}), and the states that stop before their bet."""
    moves, stops, frontier = {}, set(), [rules.start]
    while frontier:
        state = frontier.pop()
        if state in moves or state in stops:
            continue
        total_bet = rules.bet(state)
        if total_bet is None:
            stops.add(state)
            continue
        after = defaultdict(float)
        for following in rules.spins(state, total_bet):
            if rules.ended(following):
                after[following[2]] += 1 / 37
            else:
                after[following] += 1 / 37
                frontier.append(following)
        moves[state] = (total_bet, dict(after))
    return moves, stops


def _ended(moves):
    """The final balances that a spin ends sessions at."""
    return {following for _, after in moves.values() for following in after if not isinstance(following, tuple)}


def outcomes(finals, balance, goal, max_loss):
    """The strategy's outcome labels of the final balances: label -> probability."""
    initial = round(balance, 2)
    floor, target = initial - round(max_loss, 2), initial + round(goal, 2)
    shares = dict.fromkeys(("Won", "Table Limit", "Lost", "Tied"), 0.0)
    for final, probability in finals.items():
        if final >= target:
            shares["Won"] += probability
        elif final < floor:
            shares["Lost"] += probability
        elif final == initial:
            shares["Tied"] += probability
        else:
            shares["Table Limit"] += probability
    return shares


def _visits_within(states, moves, inflow, peak, settled):
    """Expected visits of a peak's states: what flows in from below plus what
    the peak's own states pass each other, swept until it settles."""
    into = defaultdict(list)
    for state in states:
        if state in moves:
            for following, probability in moves[state][1].items():
                if isinstance(following, tuple) and following[3] == peak:
                    into[following].append((state, probability))
    visits = dict.fromkeys(states, 0.0)
    while True:
        moved = 0.0
        for state in states:
            seen = inflow[state] + sum(visits[before] * p for before, p in into[state])
            moved = max(moved, abs(seen - visits[state]))
            visits[state] = seen
        if moved < settled:
            return visits


class _Rules:
    """One spin of the scheme on states (step, ladder, balance, peak)."""

    def __init__(self, base_unit, balance, goal, max_loss, ladder_step, currency):
        self.limits = CURRENCIES[currency].limits
        self.base_unit, self.ladder_step = base_unit, ladder_step
        self.initial, self.goal, self.max_loss = round(balance, 2), round(goal, 2), round(max_loss, 2)
        self.start = (1, 2.0, self.initial, self.initial)
        self._payout_of = {}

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
        return [_after(step, ladder, staked, peak, payout, self.ladder_step) for payout in self._payouts(step, ladder)]

    def _payouts(self, step, ladder):
        """The payout of each of the 37 results at a step and ladder, worked out once."""
        if (step, ladder) not in self._payout_of:
            self._payout_of[step, ladder] = [_payout(step, r, self.base_unit, ladder) for r in range(37)]
        return self._payout_of[step, ladder]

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
