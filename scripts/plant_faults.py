#!/usr/bin/env python3
"""Plants one small plausible mistake at a time and runs the tests that own
its rule, to show that the suite catches each.

For every fault of the table: replace its text (which must occur exactly
once in its file), rebuild and install incrementally (scripts/test.sh), run
the owning tests, and the whole suite when they all pass, then put the file
back and print one line: which test caught it, or that nothing did. A fault
marked `equivalent` says why it cannot change behaviour; it is planted all
the same, so that a test that does catch it shows the reason is wrong.

    scripts/plant_faults.py --list          # the table
    scripts/plant_faults.py --only NAME     # one fault (repeatable)
    scripts/plant_faults.py                 # every fault: about 1-2 minutes each

It refuses to start on a tree with changes of its own (git status), since it
writes into the sources. It is slow, so CI does not run it.
"""

from __future__ import annotations

import argparse
import re
import subprocess
import sys
from dataclasses import dataclass
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent


@dataclass(frozen=True)
class Fault:
    name: str
    file: str
    find: str
    replace: str
    tests: tuple[str, ...]
    equivalent: str | None = None


ENGINE = "tests/engine"
BRANCHES = "tests/odds/test_branch_table.py"
EXACT = "tests/odds/test_exact_solver.py"
NATIVE = "tests/odds/test_native_sessions.py"
CEILING = "tests/odds/test_ceiling.py"
POLICY = "tests/odds/test_best_policy.py"
SAMPLING = "tests/odds/test_sampling.py"
SCHEME = (ENGINE, BRANCHES, EXACT, NATIVE)
PROGRESSION = "common/progression.hpp"
SCHEME_TABLES = "common/scheme.hpp"
LIVE = "velmora/engine/live_session.cpp"
SETTINGS = "src/velmora_sim/settings.py"
SIM_SETTINGS = ("tests/sim/test_session_settings.py", "tests/sim/test_table_cli.py")

FAULTS = [
    # --- the scheme's rules, shared by the live session and the odds core ---
    Fault(
        "step-1-stakes-the-straights",
        PROGRESSION,
        "if (step == 1) return {base_unit, P::real(0.0), P::real(0.0)};",
        "if (step == 1) return {base_unit, base_unit, P::real(0.0)};",
        SCHEME,
    ),
    Fault(
        "step-2-stakes-the-corners",
        PROGRESSION,
        "if (step == 2) return {base_unit, base_unit, P::real(0.0)};",
        "if (step == 2) return {base_unit, base_unit, base_unit};",
        SCHEME,
    ),
    Fault(
        "maximum-exclusive",
        PROGRESSION,
        "return P::le(amount, maximum());",
        "return P::lt(amount, maximum());",
        SCHEME,
    ),
    Fault(
        "maximum-on-the-unrounded-stake",
        PROGRESSION,
        "const Number<P> amount = placed_stake<P>(unit);",
        "const Number<P> amount = unit;",
        SCHEME,
    ),
    Fault(
        "corner-maximum-never-tested",
        PROGRESSION,
        "if (P::gt(units.corner, zero) && !limit_ok(LimitKind::Corner, units.corner)) return false;",
        "",
        SCHEME,
    ),
    Fault(
        "straight-tested-against-the-split-maximum",
        PROGRESSION,
        "!limit_ok(LimitKind::StraightUp, units.straight)",
        "!limit_ok(LimitKind::Split, units.straight)",
        SCHEME,
    ),
    Fault(
        "step-2-unit-laddered",
        PROGRESSION,
        "return step <= 2 ? base_unit : P::mul(base_unit, ladder);",
        "return step < 2 ? base_unit : P::mul(base_unit, ladder);",
        SCHEME,
    ),
    Fault(
        "total-bet-unrounded",
        PROGRESSION,
        "return P::round2(P::mul(per_area, P::integer(static_cast<long long>(scheme::regions_at(step)))));",
        "return P::mul(per_area, P::integer(static_cast<long long>(scheme::regions_at(step))));",
        SCHEME,
    ),
    Fault(
        "debit-unrounded",
        PROGRESSION,
        "return P::round2(P::sub(balance, total_bet));",
        "return P::sub(balance, total_bet);",
        SCHEME,
    ),
    Fault(
        "straight-paid-at-step-3-only",
        PROGRESSION,
        "if (step >= 2 && hits.straight) {",
        "if (step >= 3 && hits.straight) {",
        SCHEME,
    ),
    Fault(
        "corners-paid-at-step-2",
        PROGRESSION,
        "    if (step >= 3) {\n        const Number<P> corner_unit",
        "    if (step >= 2) {\n        const Number<P> corner_unit",
        SCHEME,
    ),
    Fault("straight-pays-35", SCHEME_TABLES, "kStraightGross = 36.0;", "kStraightGross = 35.0;", SCHEME),
    Fault("split-pays-17", SCHEME_TABLES, "kSplitGross = 18.0;", "kSplitGross = 17.0;", SCHEME),
    Fault("corner-pays-8", SCHEME_TABLES, "kCornerGross = 9.0;", "kCornerGross = 8.0;", SCHEME),
    Fault(
        "a-zero-payout-wins",
        PROGRESSION,
        "return P::gt(payout, P::real(0.0));",
        "return P::ge(payout, P::real(0.0));",
        SCHEME,
    ),
    Fault("credit-unrounded", PROGRESSION, "return P::round2(payout);", "return payout;", SCHEME),
    Fault(
        "peak-never-raised",
        PROGRESSION,
        "if (P::gt(balance, peak)) peak = balance;",
        "if (P::gt(balance, peak)) peak = prev_peak;",
        SCHEME,
    ),
    Fault(
        "step-3-win-on-the-peak-continues",
        PROGRESSION,
        "if (step < kLastStep || P::ge(balance, prev_peak)) {",
        "if (step < kLastStep || P::gt(balance, prev_peak)) {",
        SCHEME,
    ),
    Fault(
        "reset-against-the-raised-peak",
        PROGRESSION,
        "if (step < kLastStep || P::ge(balance, prev_peak)) {",
        "if (step < kLastStep || P::ge(balance, peak)) {",
        SCHEME,
    ),
    Fault(
        "step-2-loss-stays-at-step-2",
        PROGRESSION,
        "return step == kLastStep ? Move::EnterStep3 : Move::NextStep;",
        "return step > kLastStep ? Move::EnterStep3 : Move::NextStep;",
        SCHEME,
    ),
    Fault(
        "ladder-down-below-the-start",
        PROGRESSION,
        "return P::gt(lowered, ladder_start<P>()) ? lowered : ladder_start<P>();",
        "return P::gt(lowered, P::real(1.0)) ? lowered : ladder_start<P>();",
        SCHEME,
    ),
    Fault(
        "ladder-down-start-inclusive",
        PROGRESSION,
        "return P::gt(lowered, ladder_start<P>()) ? lowered : ladder_start<P>();",
        "return P::ge(lowered, ladder_start<P>()) ? lowered : ladder_start<P>();",
        SCHEME,
        equivalent="a ladder lowered exactly to the start is the start either way",
    ),
    Fault(
        "ladder-up-by-one",
        PROGRESSION,
        "return P::add(ladder, ladder_step);",
        "return P::add(ladder, P::real(1.0));",
        SCHEME,
    ),
    Fault(
        "step-3-entered-a-rung-up",
        PROGRESSION,
        "        case Move::EnterStep3: return start();\n        case Move::LadderUp: return up(ladder);",
        "            return start();\n        case Move::EnterStep3:\n        case Move::LadderUp: return up(ladder);",
        SCHEME,
    ),
    Fault(
        "a-bet-onto-the-floor-refused",
        PROGRESSION,
        "if (P::lt(after_bet, lines.floor())) return true;",
        "if (P::le(after_bet, lines.floor())) return true;",
        SCHEME,
    ),
    Fault(
        "goal-before-a-bet-exclusive",
        PROGRESSION,
        "    if (P::lt(after_bet, lines.floor())) return true;\n    return P::ge(balance, lines.target());",
        "    if (P::lt(after_bet, lines.floor())) return true;\n    return P::gt(balance, lines.target());",
        SCHEME,
    ),
    Fault(
        "floor-after-a-pass-inclusive",
        PROGRESSION,
        "bool stops_after_pass(const Number<P>& balance, const Lines<P>& lines) {\n"
        "    if (P::lt(balance, lines.floor())) return true;",
        "bool stops_after_pass(const Number<P>& balance, const Lines<P>& lines) {\n"
        "    if (P::le(balance, lines.floor())) return true;",
        SCHEME,
    ),
    Fault(
        "goal-after-a-pass-exclusive",
        PROGRESSION,
        "    return P::ge(balance, lines.target());\n}\n\n// The label",
        "    return P::gt(balance, lines.target());\n}\n\n// The label",
        SCHEME,
    ),
    Fault(
        "won-only-above-the-target",
        PROGRESSION,
        "if (P::ge(balance, lines.target())) return Outcome::Won;",
        "if (P::gt(balance, lines.target())) return Outcome::Won;",
        SCHEME,
    ),
    Fault(
        "lost-at-the-floor",
        PROGRESSION,
        "if (P::lt(balance, lines.floor())) return Outcome::Lost;",
        "if (P::le(balance, lines.floor())) return Outcome::Lost;",
        SCHEME,
    ),
    Fault(
        "tied-above-the-start",
        PROGRESSION,
        "if (P::eq(balance, lines.initial)) return Outcome::Tied;",
        "if (P::ge(balance, lines.initial)) return Outcome::Tied;",
        SCHEME,
    ),
    Fault(
        "tail-misses-one-short",
        PROGRESSION,
        "while (misses < size && !newest_is_hit(misses)) ++misses;",
        "while (misses + 1 < size && !newest_is_hit(misses)) ++misses;",
        SCHEME,
    ),
    Fault(
        "latest-left-out-of-an-empty-history",
        PROGRESSION,
        "return size == 0 || differs_from_newest();",
        "return size != 0 && differs_from_newest();",
        SCHEME,
    ),
    Fault(
        "wait-of-0-starts-waiting",
        PROGRESSION,
        "waiting_ = P::gt(wait_, P::integer(0));",
        "waiting_ = P::ge(wait_, P::integer(0));",
        SCHEME,
        equivalent="a wait of 0 is met by 0 misses, so the wait ends in the same call that starts it",
    ),
    Fault(
        "a-hit-keeps-the-run",
        PROGRESSION,
        "misses_ = hit ? 0 : misses_ + 1;",
        "misses_ = hit ? misses_ : misses_ + 1;",
        SCHEME,
    ),
    Fault(
        "run-one-miss-longer",
        PROGRESSION,
        "if (!P::ge(P::integer(misses_), wait_)) return;",
        "if (!P::gt(P::integer(misses_), wait_)) return;",
        SCHEME,
    ),
    Fault(
        "wait-of-0-restarts-after-a-reset",
        PROGRESSION,
        "if (!P::gt(wait_, P::integer(0))) return;",
        "if (!P::ge(wait_, P::integer(0))) return;",
        SCHEME,
    ),
    Fault("history-of-12", SCHEME_TABLES, "kHistoryLength = 13;", "kHistoryLength = 12;", SCHEME),
    Fault(
        "straights-at-step-3-only",
        SCHEME_TABLES,
        "if (step >= 2) regions += kStraights.size();",
        "if (step >= 3) regions += kStraights.size();",
        SCHEME,
    ),
    # --- the live session ---
    Fault(
        "live-latest-joins-when-it-repeats",
        LIVE,
        "[&] { return python::ne(recent_[size - 1], r14); }",
        "[&] { return python::eq(recent_[size - 1], r14); }",
        (ENGINE,),
    ),
    Fault(
        "live-stop-tests-while-waiting",
        LIVE,
        "    if (!progression_.is_waiting() &&\n        progression::stops_before_bet",
        "    if (progression::stops_before_bet",
        (ENGINE,),
    ),
    Fault(
        "live-floor-tested-while-waiting",
        LIVE,
        "    if (!progression_.is_waiting() &&\n",
        # while waiting, the balance is below the goal: only the floor's test can stop the pass
        "    if ((!progression_.is_waiting() ||\n"
        "         !progression::stops_after_pass<Numbers>(progression_.balance(), lines_)) &&\n",
        (ENGINE,),
    ),
    Fault(
        "live-repeats-any-round",
        LIVE,
        "bool Session::table_repeats_step2() const { return last_bet_step_ == 2; }",
        "bool Session::table_repeats_step2() const { return last_bet_step_ >= 2; }",
        (ENGINE,),
    ),
    # --- the odds core ---
    Fault(
        "monte-carlo-floor-tested-while-waiting",
        "odds_core/monte_carlo.cpp",
        "if (!wait.waiting() && model.stops_before_bet(spin.balance, plan)) break;",
        "if (model.stops_before_bet(spin.balance, plan)) break;",
        (NATIVE, EXACT),
    ),
    Fault(
        "monte-carlo-waits-only-at-the-start",
        "odds_core/monte_carlo.cpp",
        "if (placed && model.settle(spin, plan, pocket_class[r])) wait.restart();",
        "if (placed) model.settle(spin, plan, pocket_class[r]);",
        (NATIVE, EXACT),
    ),
    Fault(
        "cents-rounded-half-up-on-the-threads",
        "common/exact_round.cpp",
        "if (rest > half || (rest == half && (nearest & 1) != 0)) ++nearest;",
        "if (rest >= half) ++nearest;",
        (NATIVE, EXACT),
    ),
    Fault(
        "a-batch-restarts-the-seeds",
        "src/velmora_sim/odds/sampling.py",
        "totals = _odds.sessions(settings, seed + played, batch, jobs, stop, totals)",
        "totals = _odds.sessions(settings, seed, batch, jobs, stop, totals)",
        (SAMPLING,),
    ),
    Fault(
        "cycles-stop-a-thousand-times-early",
        "odds_core/peak_solve.cpp",
        "if (left <= tolerance_ * entered) {",
        "if (left <= 1000 * tolerance_ * entered) {",
        (EXACT,),
    ),
    Fault(
        "whole-cents-win-a-cent-short",
        "odds_core/scheme_model.cpp",
        "[&] { return plan.payout_cents[cls]; });",
        "[&] { return plan.payout_cents[cls] - 1; });",
        (EXACT,),
    ),
    Fault(
        "first-pass-at-the-maximum-forgotten",
        "odds_core/exact_solver.cpp",
        "result_.first_pass_stops_at_limit = !model_.plan(1, 0).within_limits;",
        "result_.first_pass_stops_at_limit = false;",
        (EXACT,),
    ),
    Fault(
        "rounds-waited-before-a-first-pass-at-the-maximum",
        "src/velmora_sim/odds/solve.py",
        'if case.wait > 0 and not solved["first_pass_stops_at_limit"]:',
        "if case.wait > 0:",
        (EXACT,),
    ),
    Fault(
        "start-up-latest-always-joins",
        "odds_core/start_up.cpp",
        "{history[size - 1], 1.0},",
        "{history[size - 1] == hit ? other_hit : other_miss, 1.0},",
        (EXACT,),
    ),
    # --- bold play ---
    Fault(
        "bold-stake-a-chip-short-of-the-goal",
        "odds_core/bold_play.cpp",
        "const std::int64_t need = (target - balance + g - 1) / g;",
        "const std::int64_t need = (target - balance) / g;",
        (CEILING,),
    ),
    Fault(
        "bold-stake-a-chip-past-the-floor",
        "odds_core/bold_play.cpp",
        "const std::int64_t room = std::min((balance - floor) / g, largest);",
        "const std::int64_t room = std::min((balance - floor) / g + 1, largest);",
        (CEILING,),
    ),
    Fault(
        "bold-even-chance-maximum-ignored",
        "odds_core/bold_play.cpp",
        "std::min(span, std::max<std::int64_t>(s.even_chance_max, 0)) / g;",
        "span / g;",
        (CEILING,),
    ),
    # --- the best policy's certificate ---
    Fault(
        "certificate-without-the-evaluation-error",
        "odds_core/best_policy.cpp",
        "result.gap = std::max(best_bound - v[grid.start], 0.0) + result.evaluation_error;",
        "result.gap = std::max(best_bound - v[grid.start], 0.0);",
        (POLICY,),
        equivalent=(
            "the evaluation sweeps to a fixed point, whose residual (so the term) is exactly 0 in every case "
            "solved, and it approaches the policy's value from below, so the printed gap bounds the true one "
            "without the term: it covers rounding no test can provoke"
        ),
    ),
    Fault(
        "certificate-per-cell-term-without-its-37",
        "odds_core/best_policy.cpp",
        "const double per_cell_lost = std::max(result.residual_per_cell, 0.0) * 37.0;",
        "const double per_cell_lost = std::max(result.residual_per_cell, 0.0);",
        (POLICY,),
    ),
    # --- the installer ---
    Fault(
        "installer-after-three-lines-copies-two",
        "plinthor/insertion.cpp",
        "        case Placement::after_three_lines:\n            return 3;",
        "        case Placement::after_three_lines:\n            return 2;",
        ("tests/plinthor",),
    ),
    Fault(
        "installer-group-copied-when-short",
        "plinthor/insertion.cpp",
        "if (i + repeated < count) {",
        "if (i + repeated <= count) {",
        ("tests/plinthor",),
    ),
    Fault(
        "installer-inserts-at-every-match",
        "plinthor/insertion.cpp",
        "if (!found && python::contains(line, target_line)) {",
        "if (python::contains(line, target_line)) {",
        ("tests/plinthor",),
    ),
    Fault(
        "installer-keeps-the-matched-newline",
        "plinthor/insertion.cpp",
        'if (python::truthy(line.attr("endswith")("\\n")))',
        'if (python::truthy(line.attr("endswith")("\\r\\n")))',
        ("tests/plinthor",),
    ),
    # --- the strategy module's settings ---
    Fault(
        "settings-negative-wait-kept",
        "velmora/settings/settings.cpp",
        "return python::lt(count, zero) ? py::object(zero) : count;",
        "return count;",
        ("tests/settings",),
    ),
    Fault(
        "settings-ladder-step-of-0-kept",
        "velmora/settings/settings.cpp",
        "if (!python::gt(inc, py::int_(0))) inc = py::float_(1.0);",
        "if (!python::ge(inc, py::int_(0))) inc = py::float_(1.0);",
        ("tests/settings",),
    ),
    Fault(
        "settings-ladder-step-read-from-a-third-item",
        "velmora/settings/settings.cpp",
        "if (size > 1) inc = python::to_float(",
        "if (size > 2) inc = python::to_float(",
        ("tests/settings",),
    ),
    Fault(
        "settings-file-ladder-step-of-0-kept",
        "velmora/settings/settings.cpp",
        "if (python::gt(v, py::int_(0))) step3_inc = v;",
        "if (python::ge(v, py::int_(0))) step3_inc = v;",
        ("tests/settings",),
    ),
    # --- the page server's checks ---
    Fault(
        "page-host-case-sensitive",
        "src/velmora_sim/page/guard.py",
        "if host is None or host.strip().lower() not in own_hosts(port):",
        "if host is None or host.strip() not in own_hosts(port):",
        ("tests/page",),
    ),
    Fault(
        "page-any-origin",
        "src/velmora_sim/page/guard.py",
        "if origin.strip().lower() not in own_origins(port):",
        'if not origin.strip().lower().startswith("http://"):',
        ("tests/page",),
    ),
    Fault(
        "page-any-encoding",
        "src/velmora_sim/page/guard.py",
        "if encoding != FORM_ENCODING:",
        'if encoding == "":',
        ("tests/page",),
    ),
    Fault(
        "page-missing-token-passes",
        "src/velmora_sim/page/guard.py",
        'if not secrets.compare_digest(sent, token.encode("ascii")):',
        'if sent and not secrets.compare_digest(sent, token.encode("ascii")):',
        ("tests/page",),
    ),
    Fault(
        "page-ladder-step-of-0-read",
        "src/velmora_sim/page/form_reading.py",
        "elif not value > 0:  # nan included",
        "elif value < 0:",
        ("tests/page",),
    ),
    Fault(
        "page-wait-of-0-refused",
        "src/velmora_sim/page/form_reading.py",
        "elif int(value) < 0:",
        "elif int(value) <= 0:",
        ("tests/page",),
    ),
    # --- the command line's bounds ---
    Fault("amount-of-the-most-refused", SETTINGS, "if value > MAX_AMOUNT:", "if value >= MAX_AMOUNT:", SIM_SETTINGS),
    Fault(
        "amount-a-unit-over-the-most-taken",
        SETTINGS,
        "if value > MAX_AMOUNT:",
        "if value > MAX_AMOUNT + 1:",
        SIM_SETTINGS,
    ),
    Fault("count-of-the-most-refused", SETTINGS, "if value > MAX_COUNT:", "if value >= MAX_COUNT:", SIM_SETTINGS),
    Fault(
        "last-seed-the-largest-refused",
        SETTINGS,
        "if seed + sessions - 1 > MAX_COUNT:",
        "if seed + sessions > MAX_COUNT:",
        SIM_SETTINGS,
    ),
    Fault(
        "last-seed-past-the-largest-taken",
        SETTINGS,
        "if seed + sessions - 1 > MAX_COUNT:",
        "if seed + sessions - 2 > MAX_COUNT:",
        SIM_SETTINGS,
    ),
    Fault(
        "seed-0-refused",
        SETTINGS,
        'check_count("seed", seed, lowest=0)',
        'check_count("seed", seed, lowest=1)',
        SIM_SETTINGS,
    ),
]

FAILED = re.compile(r"^(?:FAILED|ERROR) (.+?)(?: - .*)?$", re.MULTILINE)


def run_tests(paths: tuple[str, ...]) -> tuple[bool, str | None]:
    """(whether everything passed, the first test that failed); the build and
    install come first, so a fault that does not build is caught by it."""
    done = subprocess.run(
        ["scripts/test.sh", "-q", "-x", "-rfE", "-p", "no:cacheprovider", *paths],
        cwd=ROOT,
        capture_output=True,
        text=True,
    )
    if done.returncode == 0:
        return True, None
    found = FAILED.search(done.stdout)
    if found:
        return False, found.group(1)
    if "Failed building wheel" in done.stderr or "Failed to build" in done.stderr:
        return False, "the build"
    # A crash or a hang cut short names no test: the last line says what happened.
    last = (done.stdout.strip().splitlines() or done.stderr.strip().splitlines() or [""])[-1]
    return False, f"the run (exit code {done.returncode}: {last[:100]})"


def plant(fault: Fault) -> str:
    path = ROOT / fault.file
    original = path.read_text()
    times = original.count(fault.find)
    if times != 1:
        return f"{fault.name}: skipped, its text occurs {times} times in {fault.file}, not once"
    path.write_text(original.replace(fault.find, fault.replace))
    try:
        passed, failed = run_tests(fault.tests)
        if passed:
            passed, failed = run_tests(())
    finally:
        path.write_text(original)
    if not passed:
        return f"{fault.name}: caught by {failed}"
    if fault.equivalent:
        return f"{fault.name}: not caught, equivalent: {fault.equivalent}"
    return f"{fault.name}: NOT CAUGHT"


def main(argv: list[str] | None = None) -> int:
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--list", action="store_true", help="list the faults and stop")
    parser.add_argument("--only", action="append", metavar="NAME", help="plant this fault only (repeatable)")
    args = parser.parse_args(argv)
    names = {fault.name for fault in FAULTS}
    assert len(names) == len(FAULTS), "two faults share a name"
    if args.list:
        for fault in FAULTS:
            times = (ROOT / fault.file).read_text().count(fault.find)
            notes = ("equivalent" if fault.equivalent else None, None if times == 1 else f"text found {times} times")
            print(f"{fault.name}  {fault.file}" + "".join(f"; {note}" for note in notes if note))
        return 0
    unknown = sorted(set(args.only or ()) - names)
    if unknown:
        print(f"plant_faults: no fault named {', '.join(unknown)}", file=sys.stderr)
        return 2
    dirty = subprocess.run(["git", "status", "--porcelain"], cwd=ROOT, capture_output=True, text=True).stdout
    if dirty.strip():
        print("plant_faults: the tree has uncommitted changes; commit or stash them first", file=sys.stderr)
        return 2
    chosen = [fault for fault in FAULTS if not args.only or fault.name in args.only]
    caught = equivalent = missed = skipped = 0
    for fault in chosen:
        line = plant(fault)
        print(line, flush=True)
        if ": caught by " in line:
            caught += 1
        elif ": skipped," in line:
            skipped += 1
        elif fault.equivalent:
            equivalent += 1
        else:
            missed += 1
    print(
        f"{caught} of {len(chosen)} planted faults caught; {equivalent} equivalent, {missed} not caught, "
        f"{skipped} skipped"
    )
    # The last build installed held a fault: leave .venv with the sources as they are.
    subprocess.run(["scripts/test.sh", "-q", "--co", "-p", "no:cacheprovider"], cwd=ROOT, capture_output=True)
    return 1 if missed else 0


if __name__ == "__main__":
    sys.exit(main())
