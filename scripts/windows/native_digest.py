"""A digest of the native modules' figures, to compare two builds bit for bit
(the Windows build under Wine against the Linux build).

    python native_digest.py FILE

Writes to FILE one SHA-256 per group: the exact odds of a few
settings, seeded Monte Carlo sessions, bold play, the best policy, and
`Velmora_Percentage` with the state it leaves the generator in. Every float
goes in as its exact hexadecimal form, so one bit of difference shows.
"""

import hashlib
import random
import sys
import types

for name in ("Kestrova", "Vistrel"):  # the strategy module imports its host when it loads
    sys.modules.setdefault(name, types.ModuleType(name))

import Velmora  # noqa: E402

from velmora_sim import _odds  # noqa: E402

EUR_CHIPS = [10, 50, 100, 200, 500, 2500, 10000, 50000, 100000]
EUR_MAXIMUMS = [10000, 20000, 30000, 40000, 60000, 200000, 500000]
SETTINGS = [
    # base unit, balance, goal, loss limit, ladder step, wait
    (1, 500, 50, 200, 1.0, 0),
    (0.5, 500, 50, 200, 1.125, 0),
    (2, 1000, 100, 400, 0.5, 3),
]


def settings(base_unit, balance, goal, loss_limit, ladder_step, wait):
    return {
        "base_unit": float(base_unit),
        "initial_balance": float(balance),
        "goal": float(goal),
        "max_loss": float(loss_limit),
        "ladder_step": float(ladder_step),
        "straight_up_max": 100.0,
        "split_max": 200.0,
        "corner_max": 400.0,
        "wait": wait,
    }


def canonical(value):
    """The value as text in which every float is exact."""
    if isinstance(value, float):
        return value.hex()
    if isinstance(value, dict):
        return "{" + ",".join(f"{k}:{canonical(v)}" for k, v in sorted(value.items()) if k != "seconds") + "}"
    if isinstance(value, (list, tuple)):
        return "[" + ",".join(canonical(v) for v in value) + "]"
    return repr(value)


def groups():
    yield "exact", [_odds.exact(settings(*case), 10**6, 1e-16) for case in SETTINGS]
    yield "sessions", [_odds.sessions(settings(*case), 1, 2000) for case in SETTINGS]
    yield "bold play", [_odds.bold_play(50000, 5000, 20000, 500000, EUR_CHIPS, 1e-15, 200000)]
    yield "best policy", [_odds.best_policy(50000, 5000, 20000, EUR_CHIPS, EUR_MAXIMUMS, [36, 18, 12, 6, 6, 2, 1])]
    random.seed(12345)
    yield "percentage", [Velmora.Velmora_Percentage(1, 100, 20, 50), random.getstate()]


def main() -> None:
    lines = [f"{name.replace(' ', '-')}:{hashlib.sha256(canonical(v).encode()).hexdigest()}" for name, v in groups()]
    with open(sys.argv[1], "w") as out:
        out.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
