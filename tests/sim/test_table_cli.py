"""velmora-play: every argument case of its commands ends in a run or one line; each command takes its own
options only; interrupts, quits and failed writes."""

import csv
import errno
import json
import os
import re
import signal
import subprocess
import sys
import threading
import time
from pathlib import Path

import pytest

from references.table_layout import SPLITS, STRAIGHTS
from velmora_sim import cli, records
from velmora_sim._odds import OUTCOMES
from velmora_sim.exit_codes import ExitCode
from velmora_sim.kestrova import SimKestrova

ROOT = Path(__file__).resolve().parents[2]
ONE_SESSION = {"sessions.csv", "balance_lists.json", "outbox/report-001.eml", "balance_chart.png"}
MANY = {"many_sessions.csv", "many_sessions.png"}


def run_cli(argv):
    try:
        return cli.main(argv)
    except SystemExit as leaving:
        return leaving.code


def written(out: Path) -> set[str]:
    """The files of the run under `out` (each run has a folder of its own)."""
    return {
        str(path.relative_to(folder))
        for folder in out.iterdir()
        if folder.is_dir()
        for path in folder.rglob("*")
        if path.is_file()
    }


def the_run_folder(out: Path) -> Path:
    (folder,) = [path for path in out.iterdir() if path.is_dir()]
    return folder


@pytest.mark.parametrize(
    "argv, code, stderr_first, files_present",
    [
        pytest.param([], 0, "", ONE_SESSION, id="defaults"),
        pytest.param(["--currency", "usd", "--seed", "5"], 0, "", ONE_SESSION, id="currency-any-case"),
        pytest.param(
            ["--base-unit", "0.5", "--ladder-step", "0.25", "--seed", "12"],
            0,
            "warning: Step-3 stakes of 0.5 x ladder steps of 0.25 need 0.125 EUR; the chips form only multiples of "
            "0.10 EUR",
            ONE_SESSION,
            id="sub-cent-ladder-warns-and-explains",
        ),
        pytest.param(
            ["--base-unit", "0.15", "--seed", "4"],
            0,
            "warning: the table's chips (0.1, 0.2",
            ONE_SESSION,
            id="unformable-base",
        ),
        pytest.param(
            ["--sessions", "3", "--live-stats"],
            0,
            "warning: --live-stats and --show-chart chart one session: ignored with --sessions",
            MANY,
            id="live-stats-many",
        ),
        pytest.param(["--sessions", "3", "--seed", "1"], 0, "", MANY, id="many"),
        pytest.param(
            ["--show-chart"],
            0,
            "warning: --show-chart needs a display and none was found: ignored",
            ONE_SESSION | {"live_stats.png"},
            id="show-chart-without-display",
        ),
        pytest.param(
            ["--sessions", "0"], 2, "velmora-play play: error: --sessions must be at least 1", set(), id="sessions-zero"
        ),
        pytest.param(
            ["--sessions", "5", "--test-mode"],
            2,
            "velmora-play play: error: --test-mode and --real-time play one session",
            set(),
            id="many-typed",
        ),
        pytest.param(
            ["--compare-estimate"],
            2,
            "velmora-play play: error: --compare-estimate compares with many sessions",
            set(),
            id="compare-alone",
        ),
        pytest.param(
            ["--bogus"], 2, "velmora-play play: error: unrecognized arguments: --bogus", set(), id="unknown-option"
        ),
        pytest.param(
            ["--goal", "25,50"],
            2,
            "velmora-play play: error: --goal takes a list only with the odds command",
            set(),
            id="play-list",
        ),
        pytest.param(["play", "--seed", "5"], 0, "", ONE_SESSION, id="play-named"),
        pytest.param(
            ["page", "--goal", "1,2"],
            2,
            "velmora-play page: error: --goal takes a list only with the odds command",
            set(),
            id="page-list",
        ),
        # Counts past what the program holds: refused before anything is played or solved (the settings'
        # own values: test_session_settings).
        *(
            pytest.param(
                argv, 2, f"velmora-play {command}: error: {message}", None, id=f"{command}{argv[-2]}{argv[-1]}"
            )
            for command, argv, message in [
                ("odds", ["odds", "--max-states", "99999999999999999999"], "--max-states 99999999999999999999 is "),
                ("odds", ["odds", "--sessions", "9223372036854775808"], "--sessions 9223372036854775808 is more "),
                ("play", ["--sessions", "99999999999999999999"], "--sessions 99999999999999999999 is more than"),
                ("play", ["--sessions", "3", "--seed", "-1"], "--seed must be at least 0 (got -1)"),
                ("play", ["--sessions", "2", "--seed", str(2**63 - 1)], "--seed 9223372036854775807 with --sessions 2"),
            ]
        ),
        # the last seed of the run is exactly the largest one
        pytest.param(["--sessions", "2", "--seed", str(2**63 - 2)], 0, "", None, id="play-last-seed-largest"),
        pytest.param(
            ["--out", ""], 2, "velmora-play play: error: argument --out: an empty folder name", None, id="out-empty"
        ),
        pytest.param(
            ["--out", "{a_file}/sub"],
            2,
            "velmora-play play: error: the output folder {a_file}/sub cannot be used: Not a directory",
            None,
            id="out-under-a-file",
        ),
    ],
)
def test_cli_cases(velmora, tmp_path, capsys, monkeypatch, argv, code, stderr_first, files_present):
    monkeypatch.delenv("DISPLAY", raising=False)
    monkeypatch.delenv("WAYLAND_DISPLAY", raising=False)
    a_file = tmp_path / "afile"
    a_file.write_text("not a folder")
    out = tmp_path / "out"
    argv = [arg.format(a_file=a_file) for arg in argv]
    if "--out" not in argv:
        argv += ["--out", str(out)]

    assert run_cli(argv) == code
    captured = capsys.readouterr()
    assert (captured.err.splitlines() or [""])[0].startswith(stderr_first.format(a_file=a_file))
    if code == ExitCode.BAD_INPUT:
        assert captured.out == "" and captured.err.count("\n") == 1
        assert not out.exists() and a_file.read_text() == "not a folder"
    if files_present is not None:
        assert written(out) == files_present if out.exists() else files_present == set()


SESSION = {"--base-unit", "--balance", "--goal", "--loss-limit", "--currency", "--out"}
PROGRESSION = {"--wait", "--ladder-step"}
TABLE = {"--casino", "--table", "--email", "--seed", "--light-seconds", "--live-stats"}
OWN_OPTIONS = {
    "play": SESSION
    | PROGRESSION
    | TABLE
    | {"--show-chart", "--test-mode", "--real-time", "--sessions", "--compare-estimate"},
    "odds": SESSION | PROGRESSION | {"--json", "--max-states", "--sessions", "--seed", "--time-limit", "--jobs"},
    "page": SESSION | TABLE,
}
EVERY_OPTION = set().union(*OWN_OPTIONS.values())
# A value for each option that takes one; the others are switches.
VALUES = {"--casino": "C", "--table": "T", "--email": "a@b.c"}
EXIT_CODES = {"play": [0, 2, 3, 4, 5, 130, 141], "odds": [0, 2, 5, 130, 141], "page": [2, 5, 6, 130]}


def _refused_options():
    """Each command with each option it does not take (play also by its default, with no name)."""
    switches = {"--live-stats", "--show-chart", "--test-mode", "--real-time", "--compare-estimate", "--json"}
    given_to = {
        command: [[name] if name in switches else [name, VALUES.get(name, "3")] for name in sorted(EVERY_OPTION - own)]
        for command, own in OWN_OPTIONS.items()
    }
    for command, old_flag in (("play", "--odds"), ("play", "--page"), ("odds", "--page"), ("page", "--odds")):
        given_to[command].append([old_flag])
    for command, refused in given_to.items():
        for named in [True, False] if command == "play" else [True]:
            for given in refused:
                call = "" if named else "(no name)"
                yield pytest.param(command, named, given, id=f"{command}{call}{given[0]}")


@pytest.mark.parametrize("command, named, given", list(_refused_options()))
def test_an_option_the_command_does_not_use_is_refused_in_one_line(tmp_path, capsys, command, named, given):
    argv = ([command] if named else []) + given + ["--out", str(tmp_path / "out")]
    with pytest.raises(SystemExit) as refused:
        cli.main(argv)
    assert refused.value.code == ExitCode.BAD_INPUT
    out, err = capsys.readouterr()
    assert out == ""
    assert err == f"velmora-play {command}: error: unrecognized arguments: {' '.join(given)} (see --help)\n"
    assert not (tmp_path / "out").exists()


@pytest.mark.parametrize("command", sorted(OWN_OPTIONS))
def test_each_commands_help_lists_its_own_options_and_exit_codes(capsys, command):
    with pytest.raises(SystemExit) as helped:
        cli.main([command, "--help"])
    assert helped.value.code == 0
    text = capsys.readouterr().out
    assert set(re.findall(r"^ {2}(--[a-z-]+)", text, re.MULTILINE)) == OWN_OPTIONS[command]
    status = " ".join(text.split()).split("Exit status: ")[1]
    assert [int(code) for code in re.findall(r"(?:^|; )(\d+) ", status)] == EXIT_CODES[command]
    if command == "play":
        assert (
            '"Table Limit" (any other stop' in text
            and '"Lost" (below the loss limit: practically never' in " ".join(text.split())
        )


def test_the_help_with_no_command_names_the_commands_and_the_default(capsys):
    with pytest.raises(SystemExit) as helped:
        cli.main(["--help"])
    assert helped.value.code == 0
    text = " ".join(capsys.readouterr().out.split())
    assert all(f" {command} " in text for command in OWN_OPTIONS)
    assert "'velmora-play [OPTIONS]' is 'velmora-play play [OPTIONS]'" in text
    with pytest.raises(SystemExit) as versioned:
        cli.main(["--version"])
    assert versioned.value.code == 0
    assert re.fullmatch(r"velmora-play \d+\.\d+\.\d+\n", capsys.readouterr().out)


def test_a_command_name_that_is_not_one_is_refused_in_one_line(capsys):
    with pytest.raises(SystemExit) as refused:
        cli.main(["odd", "--seed", "3"])
    assert refused.value.code == ExitCode.BAD_INPUT
    assert capsys.readouterr().err == (
        "velmora-play: error: argument COMMAND: invalid choice: 'odd' "
        "(choose from 'play', 'odds', 'page', 'best-policy') (see --help)\n"
    )


def test_a_session_prints_its_report_with_the_stop_reason_and_the_ledger(velmora, tmp_path, capsys):
    assert run_cli(["--seed", "3", "--out", str(tmp_path)]) == 0
    out = capsys.readouterr().out
    assert "[VL] " in out and "[table] round" in out
    assert "Outcome:         Won" in out
    assert "Stopped because: goal reached: balance" in out
    assert "the two agree to the cent." in out
    assert str(the_run_folder(tmp_path) / "sessions.csv") in out


def test_a_sub_cent_ladder_names_every_cent(velmora, tmp_path, capsys):
    assert run_cli(["--base-unit", "0.5", "--ladder-step", "0.25", "--seed", "12", "--out", str(tmp_path)]) == 0
    out = capsys.readouterr().out
    assert "stake booked unrounded, placed rounded to cents (e.g. 1.125 booked, 1.12 placed per region)" in out
    assert "stake the table's chips cannot form" in out and "payout: the strategy's" in out
    assert "every cent of it has a cause named above." in out and "NOT EXPLAINED" not in out


def test_a_failing_strategy_exits_3_with_the_tables_state(velmora, tmp_path, capsys, monkeypatch):
    def lost_screen(self, casino, table, n):
        raise RuntimeError("screen lost")

    monkeypatch.setattr(SimKestrova, "click_on_number", lost_screen)
    assert run_cli(["--seed", "3", "--out", str(tmp_path)]) == ExitCode.STRATEGY_ERROR
    err = capsys.readouterr().err
    assert "The strategy stopped with an error: RuntimeError: screen lost" in err
    assert "chips still on the table (11.00 EUR)" in err


@pytest.mark.parametrize(
    "where, target",
    [
        ("set-up", "velmora_sim.session.load_velmora"),
        ("mid-round", "velmora_sim.kestrova.SimKestrova.click_on_number"),
        ("writing sessions.csv", None),
    ],
)
def test_an_interrupt_exits_130_and_leaves_only_complete_files(velmora, tmp_path, capsys, monkeypatch, where, target):
    def interrupt(*args):
        raise KeyboardInterrupt

    if target is None:
        real_writerow = csv.writer  # the CSV is interrupted after its header line

        class HalfWriter:
            def __init__(self, handle):
                self.writer, self.rows = real_writerow(handle), 0

            def writerow(self, row):
                self.rows += 1
                if self.rows == 2:
                    raise KeyboardInterrupt
                self.writer.writerow(row)

        monkeypatch.setattr(records.csv, "writer", HalfWriter)
    else:
        monkeypatch.setattr(target, interrupt)
    assert run_cli(["--seed", "3", "--out", str(tmp_path)]) == ExitCode.INTERRUPTED
    err = capsys.readouterr().err
    assert "Traceback" not in err and "interrupted" in err.lower()
    assert not any(path.name.endswith(".part") for path in tmp_path.rglob("*"))
    assert not any(path.name == "sessions.csv" for path in tmp_path.rglob("*"))
    if where == "mid-round":
        assert "chips still on the table (11.00 EUR)" in err
    if where.startswith("writing"):  # the lists saved before it are whole
        (lists,) = tmp_path.rglob("balance_lists.json")
        assert set(json.loads(lists.read_text())) == {"spins", "balances"}


@pytest.mark.parametrize(
    "argv, name",
    [
        (["--seed", "3"], "sessions.csv"),  # written by the strategy's save_data
        (["--seed", "3"], "balance_chart.png"),  # written after the session
        (["--sessions", "3"], "many_sessions.csv"),
    ],
)
def test_a_write_that_fails_names_the_file_and_exits_5(velmora, tmp_path, capsys, monkeypatch, argv, name):
    real_replace = os.replace

    def disk_full(source, target):
        if Path(target).name == name:
            raise OSError(errno.ENOSPC, os.strerror(errno.ENOSPC))
        return real_replace(source, target)

    monkeypatch.setattr(os, "replace", disk_full)
    assert run_cli(argv + ["--out", str(tmp_path)]) == ExitCode.WRITE_FAILED
    err = capsys.readouterr().err.splitlines()
    # the run's folder, which is gone when nothing else was written into it
    assert re.fullmatch(
        rf"velmora-play play: error: cannot write {re.escape(str(tmp_path))}/[^/]+/{name}: No space left on device",
        err[-1],
    )
    assert not [line for line in err if "Traceback" in line]
    assert not any(path.name == name or path.name.endswith(".part") for path in tmp_path.rglob("*"))


@pytest.mark.parametrize("last_entry", ["q", "QUIT", EOFError])
def test_test_mode_quits_on_q_or_end_of_input_with_the_tables_state(velmora, tmp_path, capsys, monkeypatch, last_entry):
    seen_before_prompt = []
    entries = iter(["5", "8", "0", last_entry])

    def typed(prompt):
        seen_before_prompt.append(capsys.readouterr().out.splitlines()[-1])
        entry = next(entries)
        if entry is EOFError:
            raise EOFError
        return entry

    monkeypatch.setattr("builtins.input", typed)
    assert run_cli(["--test-mode", "--seed", "3", "--out", str(tmp_path)]) == ExitCode.INTERRUPTED
    err = capsys.readouterr().err
    assert "Traceback" not in err and "Interrupted" in err
    # the player sees the round's stake before typing its result, and the table as it was left
    assert seen_before_prompt == [
        # two rounds for the strategy's start-up (the history board, the latest result), then Step 1 and Step 2
        "[table] round 1, no more bets: no chips on the table",
        "[table] round 2, no more bets: no chips on the table",
        "[table] round 3, no more bets: chips still on the table (11.00 EUR): " + SPLIT_CHIPS,
        "[table] round 4, no more bets: chips still on the table (27.00 EUR): " + SPLIT_CHIPS + ", " + STRAIGHT_CHIPS,
    ]
    assert f"chips still on the table (27.00 EUR): {SPLIT_CHIPS}" in err


SPLIT_CHIPS = ", ".join(f"split {a}-{b} 1.00" for a, b in SPLITS)
STRAIGHT_CHIPS = ", ".join(f"number {n} 1.00" for n in STRAIGHTS)


def test_compare_estimate_prints_the_wait_line_before_the_results(velmora, tmp_path, capsys, monkeypatch):
    asked = []

    def estimate(*args):
        asked.append(args)
        print("Please wait while calculating the probability ...")
        return 41.3

    monkeypatch.setattr(velmora, "Velmora_Percentage", estimate)
    argv = [
        "--sessions",
        "5",
        "--seed",
        "1",
        "--compare-estimate",
        "--base-unit",
        "2",
        "--balance",
        "800",
        "--goal",
        "60",
        "--loss-limit",
        "300",
    ]
    assert run_cli(argv + ["--out", str(tmp_path)]) == 0
    out = capsys.readouterr().out.splitlines()
    assert asked == [(2, 800, 60, 300)]
    assert out[0] == "Please wait while calculating the probability ..." and out[1].startswith("5 sessions of Velmora")
    assert "  built-in estimate (Velmora_Percentage):     41.3%" in out
    assert "models a different, simpler betting pattern" in " ".join(out)


def test_many_sessions_print_outcome_shares_and_write_their_settings(velmora, tmp_path, capsys):
    assert run_cli(["--sessions", "10", "--seed", "1", "--out", str(tmp_path)]) == 0
    out = capsys.readouterr().out
    shares = [line.split() for line in out.splitlines() if line.startswith("  ") and "% to" in line]
    # every label once, in the order the odds report lists them too
    assert [row[0] for row in shares] == [label.split()[0] for label in OUTCOMES]
    assert sum(int(row[-5]) for row in shares) == 10
    assert "Realised house edge" in out and '"Table Limit" is the strategy\'s label' in out
    rows = list(csv.DictReader(open(the_run_folder(tmp_path) / "many_sessions.csv")))
    assert [row["seed"] for row in rows] == [str(seed) for seed in range(1, 11)]
    assert {(row["currency"], row["loss_limit"], row["ladder_step"], row["wait"]) for row in rows} == {
        ("EUR", "200", "1.0", "0")
    }
    assert all(row["stop_reason"].startswith(("goal reached", "loss limit", "table maximum")) for row in rows)


def test_ctrl_c_stops_many_sessions_with_a_partial_summary_and_exit_130(velmora, tmp_path):
    command = [sys.executable, "-m", "velmora_sim", "--sessions", "100000", "--seed", "1", "--out", str(tmp_path)]
    process = subprocess.Popen(command, cwd=ROOT, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    progress = []  # the progress bar on stderr, read as it comes
    reader = threading.Thread(target=lambda: progress.extend(iter(lambda: process.stderr.read(1), "")), daemon=True)
    reader.start()
    try:
        deadline = time.monotonic() + 60
        while not re.search(r"\b([3-9]|\d\d+)/100000", "".join(progress)) and time.monotonic() < deadline:
            time.sleep(0.1)
        process.send_signal(signal.SIGINT)
        out = process.stdout.read()
        process.wait(timeout=60)
        reader.join(timeout=60)
    finally:
        process.kill()

    err = "".join(progress)
    assert process.returncode == ExitCode.INTERRUPTED
    (head,) = [line for line in out.splitlines() if line.startswith("PARTIAL SUMMARY")]
    finished = int(re.search(r"the (\d+) sessions finished before the interrupt", head).group(1))
    assert 3 <= finished < 100000
    folder = the_run_folder(tmp_path)
    assert folder.name.endswith(f"-seeds1-{finished}-partial")  # named after the sessions played
    rows = list(csv.DictReader(open(folder / "many_sessions.csv")))
    assert [int(row["seed"]) for row in rows] == list(range(1, finished + 1))
    assert "KeyboardInterrupt" not in out + err and "stopped by an error" not in out


def test_the_files_written_follow_the_umask(velmora, tmp_path):
    old = os.umask(0o027)
    try:
        assert run_cli(["--out", str(tmp_path)]) == ExitCode.OK
    finally:
        os.umask(old)
    modes = {path.name: path.stat().st_mode & 0o777 for path in the_run_folder(tmp_path).rglob("*") if path.is_file()}
    assert set(modes.values()) == {0o640}, modes
