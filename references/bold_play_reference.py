"""Bold play written plainly in Python, for checking the native grid solve.

The stake rule is the README's: the largest amount the chips form within the
loss limit and the even-chance maximum, and no more than the chips need to
reach the goal. Only the balances reachable from the start are followed (a
few dozen for bold stakes), and their linear system is solved in fractions,
so the figure is exact up to its last conversion to a float.
"""

from __future__ import annotations

from fractions import Fraction

from velmora_sim.chips import CURRENCIES

WIN, LOSS = Fraction(18, 37), Fraction(19, 37)
_EVEN_CHANCE = 6  # the last of the table maximums


def _stake(balance, floor, target, chip, even_max):
    # every chip is a whole number of the smallest one, so the chips form exactly its multiples
    room = min(balance - floor, even_max)
    largest = room - room % chip
    need = target - balance
    enough = need + (-need) % chip
    return min(largest, enough)


def bold_play_won(balance, goal, loss_limit, currency="EUR") -> float:
    """P(goal) of bold play from `balance` (amounts in whole cents)."""
    chips = CURRENCIES[currency].chip_cents
    chip, even_max = min(chips), CURRENCIES[currency].limit_cents[_EVEN_CHANCE]
    assert all(c % chip == 0 for c in chips)
    floor, target = balance - loss_limit, balance + goal

    def stake(b):
        return _stake(b, floor, target, chip, even_max)

    states, todo = {balance}, [balance]
    while todo:
        b = todo.pop()
        s = stake(b)
        for following in (b + s, b - s) if s else ():
            if following < target and following not in states:
                states.add(following)
                todo.append(following)
    order = sorted(states)
    index = {b: i for i, b in enumerate(order)}
    n = len(order)
    # row i: won[i] - WIN won[up] - LOSS won[down] = WIN (when up reaches the goal)
    rows = [[Fraction(0)] * (n + 1) for _ in range(n)]
    for b, i in index.items():
        rows[i][i] = Fraction(1)
        s = stake(b)
        for following, chance in ((b + s, WIN), (b - s, LOSS)) if s else ():
            if following >= target:
                rows[i][n] += chance
            else:
                rows[i][index[following]] -= chance
    return float(_solve(rows)[index[balance]])


def _solve(rows):
    """Gauss-Jordan elimination of an augmented system in fractions."""
    n = len(rows)
    for col in range(n):
        pivot = next(r for r in range(col, n) if rows[r][col] != 0)
        rows[col], rows[pivot] = rows[pivot], rows[col]
        head = rows[col][col]
        rows[col] = [x / head for x in rows[col]]
        for r in range(n):
            if r != col and rows[r][col] != 0:
                factor = rows[r][col]
                rows[r] = [x - factor * y for x, y in zip(rows[r], rows[col], strict=True)]
    return [row[n] for row in rows]
