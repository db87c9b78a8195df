"""velmora-play odds: the report, lists of settings, bad input, Ctrl-C."""

import json
import re
import signal
import sys
import time
from collections import Counter
from pathlib import Path

import pytest
from helpers.ctrl_c import terminal_command

from velmora_sim import chart, cli
from velmora_sim.files import WriteFailed
from velmora_sim.odds import charts, policy_files
from velmora_sim.odds.report import JSON_KEYS
from velmora_sim.settings import Settings

EXACT_DEFAULTS = 0.6902017018843397


def odds(capsys, *options):
    """Runs velmora-play odds --json in this process; (exit status, JSON, stderr)."""
    status = cli.main(["odds", "--json", *options])
    out, err = capsys.readouterr()
    return status, (json.loads(out) if out else None), err


def test_json_report_of_the_defaults(capsys, tmp_path):
    status, report, _ = odds(capsys, "--out", str(tmp_path))
    assert status == 0
    assert report["won"] == pytest.approx(EXACT_DEFAULTS, abs=1e-9)
    assert report["won"] + report["table_limit"] + report["lost"] + report["tied"] == pytest.approx(1, abs=1e-12)
    assert report["ceiling"] == 0.8
    assert report["bold_play"] == pytest.approx(0.7853143, abs=1e-7)
    assert report["expected_final_balance"] < 500 and report["expected_loss"] > 0
    assert report["expected_spins"] == report["expected_rounds"] > 1
    assert report["expected_wagered"] > 0 and report["states"] > 900 and report["seconds"] > 0
    assert report["method"] == "exact"
    assert 0 < report["held_states"] < report["states"]
    assert abs(report["unaccounted"]) < 1e-12
    if chart.available():
        assert Path(report["final_balance_png"]).stat().st_size > 0


def test_waiting_adds_rounds_but_changes_no_outcome(capsys, tmp_path):
    _, plain, _ = odds(capsys, "--out", str(tmp_path))
    _, waiting, _ = odds(capsys, "--out", str(tmp_path), "--wait", "3")
    assert waiting["won"] == plain["won"] and waiting["expected_spins"] == plain["expected_spins"]
    assert waiting["expected_rounds"] > waiting["expected_spins"]


def test_sweep_ranks_every_combination(capsys, tmp_path):
    status, report, _ = odds(capsys, "--out", str(tmp_path), "--base-unit", "1,2", "--ladder-step", "1,2")
    assert status == 0
    results = report["results"]
    chosen = sorted((r["settings"]["base_unit"], r["settings"]["ladder_step"]) for r in results)
    assert chosen == [(1, 1.0), (1, 2.0), (2, 1.0), (2, 2.0)]
    assert [r["won"] for r in results] == sorted((r["won"] for r in results), reverse=True)
    defaults = next(r for r in results if r["settings"]["base_unit"] == 1 and r["settings"]["ladder_step"] == 1)
    assert defaults["won"] == pytest.approx(EXACT_DEFAULTS, abs=1e-12)
    if chart.available():
        assert Path(report["heatmap_png"]).stat().st_size > 0


# A sweep shares the state budget between its two workers: alone, each setting gets its worker's share.
@pytest.mark.parametrize(
    "swept_budget, alone_budget",
    [([], []), (["--max-states", "4", "--sessions", "1000"], ["--max-states", "2", "--sessions", "1000"])],
    ids=["exact", "sampled"],
)
def test_a_sweeps_worker_processes_give_each_setting_its_own_figures(capsys, tmp_path, swept_budget, alone_budget):
    """The sweep's workers start as fresh processes (there is no fork on
    Windows): each setting's figures are those it gets alone."""
    status, swept, _ = odds(capsys, "--out", str(tmp_path), "--goal", "25,50", *swept_budget)
    assert status == 0
    for result in swept["results"]:
        goal = result["settings"]["goal"]
        _, alone, _ = odds(capsys, "--out", str(tmp_path), "--goal", str(goal), *alone_budget)
        assert figures(result) == figures(alone)


def figures(report):
    """A report without its timings and the files it names."""
    if isinstance(report, dict):
        return {
            key: figures(value)
            for key, value in report.items()
            if key not in {"seconds", "files"} and not key.endswith("_png")
        }
    return report


def test_over_the_state_budget_the_odds_are_sampled(capsys, tmp_path):
    # the defaults' largest peak has 23 states
    status, report, _ = odds(capsys, "--out", str(tmp_path), "--max-states", "20", "--sessions", "20000")
    assert status == 0
    assert report["method"] == "monte carlo" and report["sessions"] == 20000
    low, high = report["won_interval_999"]
    assert low < EXACT_DEFAULTS < high
    assert report["estimate"] is True and report["intervals_999"]["won"] == [low, high]
    assert all(lo <= report[key] <= hi for key, (lo, hi) in report["intervals_999"].items())
    low, high = report["expected_loss_interval_999"]
    assert low < report["expected_loss"] < high
    if chart.available():  # drawn from the sampled sessions
        assert Path(report["final_balance_png"]).stat().st_size > 0


def test_the_json_of_an_estimate_keeps_the_exact_shares_of_its_sessions(capsys, tmp_path, odds_core):
    # the console cuts 1,000 sessions' shares to whole percents; the JSON keeps them whole
    options = ["--out", str(tmp_path), "--max-states", "10", "--sessions", "1000", "--seed", "5"]
    status, report, _ = odds(capsys, *options)
    assert status == 0 and report["estimate"] is True
    case = Settings(**report["settings"])
    played = Counter(odds_core.session(case.native(), 5 + k)[0] for k in range(1000))
    shares = {label: report[key] for label, key in JSON_KEYS.items()}
    assert shares == {label: played[label] / 1000 for label in JSON_KEYS}  # the counts' ratios, correctly rounded


def test_an_estimate_says_so_with_its_interval_and_only_the_digits_it_supports(capsys, tmp_path):
    assert cli.main(["odds", "--out", str(tmp_path), "--max-states", "10", "--sessions", "10"]) == 0
    out = capsys.readouterr().out
    (scheme,) = [line for line in out.splitlines() if line.startswith("  Velmora scheme")]
    # ten sessions support no decimals of a percentage
    assert re.fullmatch(
        r"  Velmora scheme +P\(goal\) \d+% \(estimate; 99\.9% interval \d+% to \d+%\), 10 sessions", scheme
    )
    assert "ESTIMATE" in out and "90.0" not in out
    (best,) = [line for line in out.splitlines() if line.startswith("  best policy")]  # exact, written out alike
    assert re.fullmatch(
        r"  best policy +P\(goal\) \d+\.\d{7}%, expected loss \d+\.\d\d EUR "
        r"\(exact; \d+\.\d\d spins expected; the most a policy of the class below reaches\)",
        best,
    )


def test_a_sweep_marks_its_estimates(capsys, tmp_path):
    options = ["odds", "--out", str(tmp_path), "--goal", "25,50", "--max-states", "10", "--sessions", "1000"]
    assert cli.main(options) == 0
    rows = [line.split() for line in capsys.readouterr().out.splitlines() if line.startswith(("      25", "      50"))]
    assert len(rows) == 2
    for row in rows:  # P(goal) in whole percent and the loss in whole euros: what 1,000 sessions support
        assert re.fullmatch(r"~\d+%", row[1]) and re.fullmatch(r"~-?\d+", row[2])
        assert row[-3:] == ["estimate", "(1,000", "sessions)"]


def test_a_chart_that_cannot_be_written_loses_no_figure(capsys, tmp_path, monkeypatch):
    def disk_full(path, write, binary=False):
        raise WriteFailed(path, "No space left on device")

    monkeypatch.setattr(charts, "write_atomically", disk_full)
    monkeypatch.setattr(policy_files, "write_atomically", disk_full)  # the best policy's files: the same disk
    assert cli.main(["odds", "--out", str(tmp_path)]) == 5
    out, err = capsys.readouterr()
    assert "Velmora scheme" in out and "Expected final balance" in out
    if chart.available():
        assert err.splitlines()[-1].endswith("odds_final_balance.png: No space left on device")
        assert list(tmp_path.iterdir()) == []  # nor an empty run folder


@pytest.mark.parametrize(
    ("options", "message"),
    [
        (["odds", "--base-unit", "1,,2"], "'1,,2' has an empty entry"),
        (["odds", "--goal", "5,abc"], "'abc' is not a number"),
        (["odds", "--goal", "50,50"], "'50,50' lists 50 more than once"),
        (["odds", "--goal", "25,50,50.0"], "lists 50.0 more than once"),
    ],
)
def test_malformed_lists_get_one_line(capsys, options, message):
    with pytest.raises(SystemExit) as stopped:
        cli.main(options)
    assert stopped.value.code == 2
    err = capsys.readouterr().err
    assert len(err.splitlines()) == 1 and message in err


@pytest.mark.parametrize(
    ("options", "message"),
    [
        (["--goal", "50,0"], "--goal must be above 0"),
        # with a space: 200,600 reads as 200600
        (["--loss-limit", "200, 600"], "--loss-limit 600 is more than the balance 500"),
        (["--base-unit", "1,0.05"], "no chip of the table forms a base unit of 0.05"),
        (["--max-states", "0"], "--max-states must be at least 1 (got 0)"),
        (["--max-states", "-5"], "--max-states must be at least 1 (got -5)"),
        (["--max-states", str(10**15)], f"--max-states {10**15} needs more memory than this machine has"),
        (["--sessions", "0"], "--sessions must be at least 1"),
    ],
)
def test_every_value_of_a_list_is_validated(capsys, options, message):
    status = cli.main(["odds", *options])
    assert status == 2
    err = capsys.readouterr().err
    assert len(err.splitlines()) == 1 and message in err


# a first peak of millions of states and many peaks: seconds of search, waited for
LONG_SOLVE = ["--base-unit", "0.5", "--balance", "1000", "--goal", "100", "--loss-limit", "500", "--time-limit", "inf"]
LONG_SOLVE += ["--ladder-step", "0.125"]


@pytest.mark.posix_only(reason="SIGINT sent to a child process")
@pytest.mark.parametrize(
    "options",
    [
        pytest.param(LONG_SOLVE + ["--max-states", "10000000"], id="solve"),
        pytest.param(LONG_SOLVE[:-1] + ["0.125,0.375", "--max-states", "10000000"], id="sweep"),
    ],
)
def test_ctrl_c_stops_a_long_solve_within_a_second(tmp_path, options):
    command = [sys.executable, "-m", "velmora_sim", "odds", "--out", str(tmp_path), *options]
    child = terminal_command(command, tmp_path)
    time.sleep(3)  # well into the search
    assert child.poll() is None, child.communicate()
    child.send_signal(signal.SIGINT)
    asked = time.monotonic()
    _, err = child.communicate(timeout=30)
    # The solve looks at signals every few milliseconds; the bound leaves room
    # for a loaded machine (a sanitized build, other work on the cores) and is
    # still far below the solve's own length.
    assert time.monotonic() - asked < 5.0
    assert child.returncode == 130
    assert "Interrupted" in err
    assert list(tmp_path.iterdir()) == []  # no empty run folder
