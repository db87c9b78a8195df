"""The best policy on the command line: its row and files in `odds`, the
`best-policy` command, its trivial answers and its memory budget."""

import csv
import json
import re
from pathlib import Path

import pytest

from velmora_sim import chart, cli

BEST_DEFAULTS = 0.7906603841686751


def test_odds_adds_the_best_policy_and_writes_it(capsys, tmp_path):
    status = cli.main(["odds", "--json", "--out", str(tmp_path)])
    report = json.loads(capsys.readouterr().out)
    assert status == 0
    best = report["best_policy"]
    assert best["won"] == pytest.approx(BEST_DEFAULTS, abs=1e-12)
    assert report["bold_play"] < best["won"] < report["ceiling"]
    assert best["gap"] < 1e-10 and best["bellman_residual"] < 1e-12 and best["states"] == 2501
    table = Path(best["files"][0])
    with table.open(newline="") as handle:
        rows = list(csv.DictReader(handle))
    assert len(rows) == 2501
    start = next(row for row in rows if row["balance"] == "500.00")
    assert float(start["p_goal"]) == best["won"]
    assert float(start["total_stake"]) == int(start["regions"]) * float(start["stake_per_region"]) > 0
    assert (rows[0]["layout"], rows[-1]["layout"]) == ("no bet", "goal reached")
    if chart.available():
        assert Path(best["files"][1]).stat().st_size > 0


def test_best_policy_plays_its_sessions_on_the_table(capsys, tmp_path):
    status = cli.main(["best-policy", "--sessions", "200", "--seed", "5", "--out", str(tmp_path)])
    out = capsys.readouterr().out
    assert status == 0
    assert "best policy          79.0660384%" in out
    assert "200 sessions of the best policy on the simulated table (seeds 5 to 204)" in out
    assert "the exact figure 79.0660% is inside it" in out


@pytest.mark.parametrize(
    ("options", "row", "reason"),
    [
        (["--goal", "0"], "100.0000000%", "a goal of 0 is reached before the first bet"),
        (["--loss-limit", "0.05"], "0.0000000%", "below the smallest chip (0.10 EUR): no bet is allowed"),
    ],
)
def test_no_bet_at_the_start_is_answered_not_refused(capsys, tmp_path, options, row, reason):
    status = cli.main(["best-policy", *options, "--out", str(tmp_path)])
    out = capsys.readouterr().out
    assert status == 0
    assert re.search(rf"best policy +{row}", out)
    assert reason in out


def test_a_grid_beyond_the_memory_budget_even_at_its_coarsest_is_refused_in_one_line(capsys, tmp_path):
    # odds answers such amounts, with the best policy n/a: tests/odds/test_time_limit.py
    options = ["--balance", "1000000000000", "--goal", "100000000000", "--loss-limit", "100000000000"]
    status = cli.main(["best-policy", *options, "--out", str(tmp_path)])
    err = capsys.readouterr().err
    assert status == 2
    assert len(err.splitlines()) == 1
    assert "the best policy needs 40,000,001 balance states even on the grid of 5000.00 EUR" in err
