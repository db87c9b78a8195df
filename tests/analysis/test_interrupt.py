"""A practically endless simulation stops on Ctrl-C with KeyboardInterrupt,
leaving the shared generator exactly where the draws made so far put it."""

import os
import signal
import subprocess
import sys
import textwrap
import time

CHILD = textwrap.dedent(
    """
    import random, sys, types
    for name in ("Kestrova", "Vistrel"):
        sys.modules.setdefault(name, types.ModuleType(name))
    import Velmora

    random.seed(1)
    start = random.getstate()
    print("started", flush=True)
    try:
        Velmora.Velmora_Simulator(1e-9, 1000, 100, 500)  # ~1e10 spins
        print("finished")
    except KeyboardInterrupt:
        print("interrupted")

    # The state must be the generator after some whole number of words whose
    # last one was an accepted draw: find its block by stepping whole blocks.
    version, internal, gauss = random.getstate()
    words, index = internal[:624], internal[624]
    replay = random.Random()
    replay.setstate(start)
    for blocks in range(10**6):
        if replay.getstate()[1][:624] == words:
            break
        replay.getrandbits(32 * 624)
    else:
        print("state not reached")
        raise SystemExit

    def tempered_top6(y):
        y ^= y >> 11
        y ^= (y << 7) & 0x9D2C5680
        y ^= (y << 15) & 0xEFC60000
        y ^= y >> 18
        return (y & 0xFFFFFFFF) >> 26

    accepted = 1 <= index <= 624 and tempered_top6(words[index - 1]) < 37
    print("consistent" if accepted and blocks > 0 else "inconsistent", blocks, index)
    """
)


def test_ctrl_c_interrupts_and_keeps_the_generator_consistent():
    child = subprocess.Popen(
        [sys.executable, "-c", CHILD],
        stdout=subprocess.PIPE,
        text=True,
        cwd=os.path.dirname(__file__),
    )
    try:
        assert child.stdout.readline().strip() == "started"
        time.sleep(0.15)
        child.send_signal(signal.SIGINT)
        output, _ = child.communicate(timeout=60)
    finally:
        if child.poll() is None:
            child.kill()
    lines = output.split("\n")
    assert lines[0] == "interrupted"
    assert lines[1].split()[0] == "consistent", lines[1]
