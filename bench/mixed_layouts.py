"""Does mixing two kinds of bet raise the best policy's chance?

    .venv/bin/python bench/mixed_layouts.py [--largest-stake 15]

For the README's cases, takes the best policy of the class solved (equal
stakes on disjoint regions of one kind) and looks at every layout of one
region of each of two kinds (a straight-up and a split, a dozen and an even
chance, ...), each stake up to --largest-stake, at every balance: if none is
worth more than the class's own chance there (a step of policy improvement
finds nothing), the class's optimum is also the optimum with these layouts
added (its values are excessive for them). Where some are worth more, a few
rounds of policy improvement switch those balances to them and evaluate the
new policy exactly: its chance is one that a player mixing two kinds really
has, a lower bound on the optimum with mixes allowed.
"""

import argparse
import itertools
import sys
import time

import numpy as np

from velmora_sim.chips import CURRENCIES, LIMIT_KINDS
from velmora_sim.odds import best_policy
from velmora_sim.settings import Settings

CASES = [Settings(balance=500, goal=50, loss_limit=200), Settings(balance=1000, goal=100, loss_limit=500)]
NUMBERS_PER_REGION = (1, 2, 3, 4, 6, 12, 18)


def best_mixes(values: np.ndarray, currency_code: str, step: int, largest_stake_cents: int):
    """Per cell below the top: the best layout of one region each of two kinds
    against `values`, as (its value, (m1, win1, m2, win2, stake) in cells)."""
    currency = CURRENCIES[currency_code]
    top = len(values) - 1
    caps = [min(limit, largest_stake_cents) // step for limit in currency.limit_cents]
    best = np.zeros(top)
    choice = [None] * top
    for k1, k2 in itertools.combinations(range(len(NUMBERS_PER_REGION)), 2):
        m1, m2 = NUMBERS_PER_REGION[k1], NUMBERS_PER_REGION[k2]
        a1, a2 = np.meshgrid(np.arange(1, caps[k1] + 1), np.arange(1, caps[k2] + 1), indexing="ij")
        a1, a2 = a1.ravel(), a2.ravel()
        stake = a1 + a2
        win1, win2 = a1 * 36 // m1 - stake, a2 * 36 // m2 - stake
        order = np.argsort(stake, kind="stable")
        stake, win1, win2 = stake[order], win1[order], win2[order]
        for cell in range(1, top):
            n = np.searchsorted(stake, cell, side="right")
            if n == 0:
                continue
            value = (
                m1 * values[np.minimum(top, cell + win1[:n])]
                + m2 * values[np.minimum(top, cell + win2[:n])]
                + (37 - m1 - m2) * values[cell - stake[:n]]
            ) / 37
            j = int(value.argmax())
            if value[j] > best[cell]:
                best[cell] = value[j]
                choice[cell] = (m1, int(win1[j]), m2, int(win2[j]), int(stake[j]))
    return best, choice


def evaluate(moves, top: int) -> np.ndarray:
    """P(goal) of a policy given as (probability, cell) moves per cell, by Gauss-Seidel sweeps."""
    values = [0.0] * top + [1.0]
    while True:
        change = 0.0
        for cell, move in enumerate(moves):
            if move:
                new = sum(p * values[min(top, to)] for p, to in move)
                change = max(change, abs(new - values[cell]))
                values[cell] = new
        if change < 1e-15:
            return np.array(values)


def pure_moves(policy) -> list:
    moves = []
    for cell in range(policy.top):
        layout = policy.layout(cell)
        if layout.kind is None:
            moves.append([])
            continue
        covered = layout.regions * NUMBERS_PER_REGION[LIMIT_KINDS.index(layout.kind)]
        stake = layout.total_cents // policy.step_cents
        win = stake * (36 - covered) // covered
        moves.append([(covered / 37, cell + win), ((37 - covered) / 37, cell - stake)])
    return moves


def with_mixes(policy, largest_stake_cents: int, rounds: int = 10):
    """Policy improvement that may switch cells to mixes (the class's own
    layouts are kept elsewhere): (the start's chance, switched cells, rounds)."""
    moves = pure_moves(policy)
    values = np.array(policy.values)
    first_gain = None
    for done in range(1, rounds + 1):
        best, choice = best_mixes(values, policy.case.currency, policy.step_cents, largest_stake_cents)
        gains = best - values[: policy.top]
        first_gain = gains.max() if first_gain is None else first_gain
        better = [cell for cell in range(policy.top) if gains[cell] > 1e-12]
        if not better:
            return values[policy.start], first_gain, done
        for cell in better:
            m1, win1, m2, win2, stake = choice[cell]
            moves[cell] = [(m1 / 37, cell + win1), (m2 / 37, cell + win2), ((37 - m1 - m2) / 37, cell - stake)]
        values = evaluate(moves, policy.top)
    return values[policy.start], first_gain, rounds


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--largest-stake", type=float, default=15, help="the largest stake per region looked at")
    largest = round(parser.parse_args().largest_stake * 100)
    for case in CASES:
        started = time.process_time()
        policy = best_policy.solve(case)
        won, first_gain, rounds = with_mixes(policy, largest)
        print(
            f"balance {case.balance}, goal {case.goal}, loss {case.loss_limit}: the class {100 * policy.won:.9f}%; "
            f"with one region each of two kinds (stakes up to {largest / 100:g} {case.currency}) "
            f"{100 * won:.9f}% (+{won - policy.won:.2e}) after {rounds} rounds of policy "
            f"improvement; the first round's largest gain at a balance {first_gain:.2e} "
            f"({time.process_time() - started:.0f} s CPU)",
            flush=True,
        )


if __name__ == "__main__":
    sys.exit(main())
