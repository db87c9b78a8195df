"""Benchmark of the analysis tools: the compiled module against the
plain-Python baseline (bench/baseline.py) and against the floor, a bare C++
loop of the same model (bench/floor.cpp, built here with the system g++).

    .venv/bin/python bench/run_bench.py [--quick]

First checks that baseline, module and floor agree on many seeds (results
and the generator state left behind), then prints medians and the median
of per-round ratios, all measured in this one run.
"""

import argparse
import contextlib
import io
import os
import random
import statistics
import subprocess
import sys
import tempfile
import time
import types

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
# This script runs outside pytest, so the tests' `pythonpath` setting does not
# reach it: the baseline's tools are the plain-Python references at the root.
sys.path.insert(0, ROOT)

for _name in ("Kestrova", "Vistrel"):
    sys.modules.setdefault(_name, types.ModuleType(_name))

import baseline  # noqa: E402
import Velmora  # noqa: E402

CHIPS = [0.1, 0.2, 0.5, 1, 2, 5, 10, 25]
SHORT = (1, 100, 20, 50)
LONG = (0.1, 1000, 100, 500)
OPTIMAL = ("casino", "table", "EUR", 1000, 100, 500)


class Host:
    @staticmethod
    def get_base_units(casino, table, currency):
        return list(CHIPS)


Velmora.Kestrova = Host
baseline.Kestrova = Host


def quiet(function, *args):
    with contextlib.redirect_stdout(io.StringIO()):
        return function(*args)


def seeded(seed, function, *args):
    random.seed(seed)
    result = quiet(function, *args)
    return result, random.getstate()


def build_floor(directory):
    binary = os.path.join(directory, "floor")
    subprocess.run(
        ["g++", "-O3", "-std=c++20", "-I", ROOT, os.path.join(HERE, "floor.cpp"), "-o", binary],
        check=True,
    )
    return binary


def run_floor(binary, seed, args, sessions, repeats):
    line = subprocess.run(
        [binary, str(seed), *map(repr, args), str(sessions), str(repeats)],
        check=True,
        capture_output=True,
        text=True,
    ).stdout.split()
    return int(line[0]), int(line[1]), [int(n) for n in line[2:]]


class CountingRandom:
    """Counts the spins of a baseline run (each spin is one randint)."""

    def __init__(self):
        self.spins = 0

    def __enter__(self):
        self.randint = random.randint

        def counting(a, b):
            self.spins += 1
            return self.randint(a, b)

        random.randint = counting
        return self

    def __exit__(self, *exc):
        random.randint = self.randint


def spins_of(seed, args):
    random.seed(seed)
    with CountingRandom() as counter:
        baseline.percentage(*args)
    return counter.spins


def check_agreement(seeds, floor):
    checks = 0
    for seed in range(seeds):
        for args in (SHORT, LONG, (0.3, 77.7, 12.5, 40.1)):
            sessions = [args] * 20
            ours = seeded(seed, lambda sessions=sessions: [Velmora.Velmora_Simulator(*a) for a in sessions])
            theirs = seeded(seed, lambda sessions=sessions: [baseline.Velmora_Simulator(*a) for a in sessions])
            assert ours == theirs, ("Velmora_Simulator", args, seed)
            checks += 1
    for seed in range(seeds):
        assert seeded(seed, Velmora.Velmora_Percentage, *SHORT) == seeded(seed, baseline.Velmora_Percentage, *SHORT)
        checks += 1
    for seed in range(max(2, seeds // 10)):
        assert seeded(seed, Velmora.Velmora_Percentage, *LONG) == seeded(seed, baseline.Velmora_Percentage, *LONG)
        spins, won, _ = run_floor(floor, seed, LONG, 1000, 1)
        random.seed(seed)
        assert won / 10 == quiet(Velmora.Velmora_Percentage, *LONG) and spins == spins_of(seed, LONG), "floor"
        checks += 2
    for seed in range(max(1, seeds // 20)):
        ours = seeded(seed, Velmora.Velmora_Optimal_Base_Unit, *OPTIMAL)
        assert ours == seeded(seed, baseline.Velmora_Optimal_Base_Unit, *OPTIMAL), ("optimal", seed)
        checks += 1
    return checks


def timed(seed, function, *args):
    random.seed(seed)
    with contextlib.redirect_stdout(io.StringIO()):
        start = time.perf_counter_ns()
        function(*args)
        return time.perf_counter_ns() - start


def compare(name, rounds, baseline_function, module_function, args):
    base, ours, ratios = [], [], []
    for seed in range(rounds):
        b = timed(seed, baseline_function, *args)
        m = timed(seed, module_function, *args)
        base.append(b)
        ours.append(m)
        ratios.append(b / m)
    print(
        f"{name:<44} baseline {statistics.median(base) / 1e6:9.2f} ms   module {statistics.median(ours) / 1e3:9.1f} us"
        f"   speed-up x{statistics.median(ratios):7.1f}"
    )
    return ours


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--quick", action="store_true", help="fewer seeds and rounds")
    options = parser.parse_args()
    seeds, rounds = (20, 3) if options.quick else (100, 9)

    with tempfile.TemporaryDirectory() as directory:
        floor = build_floor(directory)
        print(f"agreement: {check_agreement(seeds, floor)} seeded comparisons, all equal")

        compare(
            "Velmora_Percentage(1, 100, 20, 50)",
            rounds * 3,
            baseline.Velmora_Percentage,
            Velmora.Velmora_Percentage,
            SHORT,
        )
        compare(
            "Velmora_Percentage(0.1, 1000, 100, 500)",
            rounds,
            baseline.Velmora_Percentage,
            Velmora.Velmora_Percentage,
            LONG,
        )
        compare(
            "Velmora_Optimal_Base_Unit(8 chips, 1000, 100, 500)",
            max(3, rounds // 3),
            baseline.Velmora_Optimal_Base_Unit,
            Velmora.Velmora_Optimal_Base_Unit,
            OPTIMAL,
        )

        # Per simulated spin, on the long case: module (whole public call,
        # generator sync included) against the floor (same seeds, same spins).
        per_spin_ratios, module_ns, floor_ns = [], [], []
        for seed in range(rounds):
            spins = spins_of(seed, LONG)
            ours = min(timed(seed, Velmora.Velmora_Percentage, *LONG) for _ in range(3)) / spins
            floor_spins, _, floor_times = run_floor(floor, seed, LONG, 1000, 3)
            assert floor_spins == spins
            bare = min(floor_times) / spins
            module_ns.append(ours)
            floor_ns.append(bare)
            per_spin_ratios.append(ours / bare)
        print(
            f"{'ns per simulated spin (long case)':<44} floor {statistics.median(floor_ns):6.2f} ns"
            f"   module {statistics.median(module_ns):6.2f} ns"
            f"   module/floor x{statistics.median(per_spin_ratios):5.2f}"
        )


if __name__ == "__main__":
    main()
