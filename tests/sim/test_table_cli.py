"""velmora-play: argument errors, a played session, a failing strategy."""

import pytest

from velmora_sim import cli
from velmora_sim.kestrova import SimKestrova


def run_cli(argv):
    try:
        return cli.main(argv)
    except SystemExit as leaving:
        return leaving.code


@pytest.mark.parametrize(
    "argv, message",
    [
        (["--balance", "-5"], "--balance cannot be negative"),
        (["--balance", "abc"], "'abc' is not a number"),
        (["--base-unit", "nan"], "'nan' is not a usable amount"),
        (["--base-unit", "0.05"], "no chip of the table forms a base unit of 0.05 EUR"),
        (["--base-unit", "0.123"], "whole number of cents"),
        (["--base-unit", "300"], "over the table's split maximum"),
        (["--loss-limit", "600"], "more than the balance"),
        (["--goal", "0"], "--goal must be above 0"),
        (["--wait", "1.5"], "'1.5' is not a whole number"),
        (["--wait", "-1"], "--wait cannot be negative"),
        (["--ladder-step", "0"], "--ladder-step must be above 0"),
        (["--currency", "XYZ"], "invalid choice: 'XYZ'"),
        (["--sessions", "0"], "--sessions must be at least 1"),
        (["--sessions", "5", "--test-mode"], "play one session"),
        (["--compare-estimate"], "add --sessions N"),
        (["--bogus"], "unrecognized arguments: --bogus"),
    ],
)
def test_impossible_arguments_give_one_line_and_a_non_zero_exit(argv, message, capsys):
    assert run_cli(argv) == cli.EXIT_BAD_INPUT
    captured = capsys.readouterr()
    assert captured.out == ""
    assert captured.err.count("\n") == 1
    assert captured.err.startswith("velmora-play: error: ") and message in captured.err


def test_a_session_plays_and_prints_report_ledger_and_files(velmora, tmp_path, capsys):
    assert run_cli(["--seed", "3", "--out", str(tmp_path)]) == 0
    out = capsys.readouterr().out
    assert "[VL] " in out and "[table] round" in out
    assert "Outcome:         Won" in out
    assert "the two agree to the cent." in out
    assert str(tmp_path / "sessions.csv") in out


def test_a_failing_strategy_exits_non_zero_with_the_tables_state(velmora, tmp_path, capsys, monkeypatch):
    def lost_screen(self, casino, table, n):
        raise RuntimeError("screen lost")

    monkeypatch.setattr(SimKestrova, "click_on_number", lost_screen)
    assert run_cli(["--seed", "3", "--out", str(tmp_path)]) == cli.EXIT_STRATEGY_ERROR
    err = capsys.readouterr().err
    assert "The strategy stopped with an error: RuntimeError: screen lost" in err
    assert "chips still on the table (11.00 EUR)" in err


def test_many_sessions_print_outcome_shares_with_intervals(velmora, tmp_path, capsys):
    pytest.importorskip("tqdm")
    assert run_cli(["--sessions", "10", "--seed", "1", "--out", str(tmp_path)]) == 0
    out = capsys.readouterr().out
    shares = [line.split() for line in out.splitlines() if line.startswith("  ") and "% to" in line]
    assert [row[0] for row in shares] == ["Won", "Lost", "Tied", "Table"]
    assert sum(int(row[-5]) for row in shares) == 10
    assert "Realised house edge" in out
    assert (tmp_path / "many_sessions.csv").read_text().count("\n") == 11


def test_compare_estimate_shows_both_figures_and_says_they_model_different_bets(velmora, tmp_path, capsys, monkeypatch):
    asked = []
    monkeypatch.setattr(velmora, "Velmora_Percentage", lambda *args: asked.append(args) or 41.3)
    argv = ["--sessions", "5", "--seed", "1", "--compare-estimate", "--base-unit", "2", "--balance", "800", "--goal", "60", "--loss-limit", "300"]
    run_cli(argv + ["--out", str(tmp_path)])
    out = capsys.readouterr().out
    assert asked == [(2, 800, 60, 300)]
    assert "built-in estimate (Velmora_Percentage):     41.3%" in out
    assert "simulated table, the real Velmora scheme:" in out
    assert "models a different, simpler betting pattern" in out
