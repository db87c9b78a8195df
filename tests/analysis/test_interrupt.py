"""A practically endless computation stops on Ctrl-C with KeyboardInterrupt,
leaving the shared generator exactly where the draws made so far put it.

The child process makes the interrupt land at a chosen signal check of the
module: SIGINT is made pending just before the call, and its handler makes
it pending again (from C, where no check follows) until the chosen check,
where it raises KeyboardInterrupt. The generator's state afterwards must be
the plain-Python model's after some number of `randint(0, 36)` draws, and
that number must grow with every further check, by at most one block of 624
words: a state left behind (the one the native copy started from, a block
not counted) fails one or the other.
"""

import itertools
import os
import subprocess
import sys
import textwrap

import pytest

CHILD = textwrap.dedent(
    """
    import ctypes, random, signal, sys, types, weakref
    for name in ("Kestrova", "Vistrel"):
        sys.modules.setdefault(name, types.ModuleType(name))
    import Velmora

    function, interrupt_at = getattr(Velmora, sys.argv[1]), int(sys.argv[2])
    raise_in_c = getattr(ctypes.CDLL(None), "raise")  # unlike signal.raise_signal, runs no handler itself

    class Ticket(weakref.ref):
        _as_parameter_ = signal.SIGINT  # what `raise` receives when called with the ticket

    class Token:
        pass

    tickets = []

    def pending_once_released():
        # An object whose release raises SIGINT through a weakref callback:
        # C code calling C code, so the signal stays pending until the next check.
        token = Token()
        tickets.append(Ticket(token, raise_in_c))
        return token

    checks = 0

    def on_sigint(signum, frame):
        global checks
        checks += 1
        if checks == interrupt_at:
            raise KeyboardInterrupt
        return pending_once_released()  # released by the signal machinery on return

    signal.signal(signal.SIGINT, on_sigint)
    random.seed(1)
    start = random.getstate()
    token = pending_once_released()
    del token
    try:
        function(1e-9, 1000, 100, 500)  # about 1e10 spins
        print("finished")
    except KeyboardInterrupt:
        print("interrupted", checks)
    state = random.getstate()

    model = random.Random()
    model.setstate(start)
    for draws in range(20000):
        if model.getstate() == state:
            print("model state after", draws)
            break
        model.randint(0, 36)
    else:
        print("no model state")
    """
)


def draws_at_check(function, check):
    output = subprocess.run(
        [sys.executable, "-c", CHILD, function, str(check)],
        capture_output=True,
        text=True,
        timeout=120,
        cwd=os.path.dirname(__file__),
    ).stdout.splitlines()
    assert f"interrupted {check}" in output, output
    output = output[output.index(f"interrupted {check}") :]  # after Velmora_Percentage's own line
    words = output[1].split()
    assert words[:3] == ["model", "state", "after"], output
    return int(words[3])


@pytest.mark.posix_only(reason="SIGINT raised in C at a chosen check (libc raise)")
@pytest.mark.parametrize("function", ["Velmora_Simulator", "Velmora_Percentage"])
def test_interrupt_leaves_the_generator_after_the_draws_made(function):
    # From the 12th check on every check follows one more prepared block; the
    # first few can come before any draw (Velmora_Percentage's progress line
    # is written through the io stack, which looks at signals too).
    draws = [draws_at_check(function, check) for check in (12, 13, 14, 20)]
    steps = [later - earlier for earlier, later in itertools.pairwise(draws)]
    assert 0 < steps[0] <= 624 and 0 < steps[1] <= 624 and 0 < steps[2] <= 6 * 624, draws
