"""A policy of the best-policy solver, evaluated on its own: the chance of
reaching the goal from every balance of its grid, by sweeps of the chain its
layouts make, independent of the native core's evaluation."""

from velmora_sim.chips import LIMIT_KINDS

NUMBERS_PER_REGION = dict(zip(LIMIT_KINDS, (1, 2, 3, 4, 6, 12, 18), strict=True))


def evaluated(policy) -> list[float]:
    """P(goal) from every cell: a win pays 36/m per region staked, a loss takes the whole stake."""
    step, top = policy.step_cents, policy.top
    moves = []
    for cell in range(top):
        bet = policy.layout(cell)
        if bet.kind is None:
            moves.append(None)
            continue
        m = NUMBERS_PER_REGION[bet.kind]
        won = bet.stake_cents * 36 // m - bet.total_cents
        moves.append((bet.regions * m / 37, min(top, cell + won // step), cell - bet.total_cents // step))
    value = [0.0] * top + [1.0]
    while True:
        change = 0.0
        for cell, move in enumerate(moves):
            if move is not None:
                p, up, down = move
                new = p * value[up] + (1 - p) * value[down]
                change, value[cell] = max(change, abs(new - value[cell])), new
        if change < 1e-16:
            return value
