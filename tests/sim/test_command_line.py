"""The command line as a whole: its help is built without the commands'
modules, and what a command refuses ends it in one line, whichever command."""

import json
import re
import subprocess
import sys
from pathlib import Path

import pytest
from helpers.ctrl_c import hear_ctrl_c

from velmora_sim import cli
from velmora_sim.exit_codes import ExitCode
from velmora_sim.odds.budget import cores

# The modules that only running a command needs: the help must not load them.
COMMAND_MODULES = {
    "velmora_sim.play_command",
    "velmora_sim.odds.command",
    "velmora_sim.odds.policy_command",
    "velmora_sim.page.command",
    "velmora_sim.odds.solve",
    "velmora_sim.session",
    "velmora_sim.many",
}

LOADED_AFTER = """
import sys
from velmora_sim import cli
try:
    cli.main(sys.argv[1:])
except SystemExit as leaving:
    print("exit", leaving.code, file=sys.stderr)
print("\\n".join(name for name in sys.modules if name.startswith("velmora_sim")))
"""


@pytest.mark.parametrize(
    "argv",
    [["--help"], ["--version"], *([name, "--help"] for name in ("play", "odds", "best-policy", "page"))],
    ids=" ".join,
)
def test_the_help_loads_no_command_module(argv):
    shown = subprocess.run(
        [sys.executable, "-c", LOADED_AFTER, *argv], capture_output=True, text=True, timeout=60, check=False
    )
    assert shown.stderr.strip() == "exit 0"
    loaded = set(shown.stdout.split())
    assert "velmora_sim.cli" in loaded
    assert loaded.isdisjoint(COMMAND_MODULES), loaded & COMMAND_MODULES


@pytest.mark.parametrize("command", ["play", "odds", "best-policy", "page"])
def test_every_command_refuses_an_unusable_out_folder_in_one_line(velmora, tmp_path, capsys, command):
    a_file = tmp_path / "afile"
    a_file.write_text("not a folder")
    assert cli.main([command, "--out", str(a_file / "sub")]) == ExitCode.BAD_INPUT
    out, err = capsys.readouterr()
    assert out == ""
    assert err == f"velmora-play {command}: error: the output folder {a_file}/sub cannot be used: Not a directory\n"
    assert a_file.read_text() == "not a folder"


# The command line's small edges: each refusal is one line and exit status 2,
# and nothing is left behind. "{a_file}" is a file, "{dangling}" a link to a
# file that is not there.
@pytest.mark.parametrize(
    "argv, message",
    [
        pytest.param(
            ["odds", "--balance", "1,000"],
            "velmora-play odds: error: argument --balance: '1,000' reads as one number with thousands separators: "
            "write it without them (1000); to list amounts, put a space after each comma ('1, 000')",
            id="thousands",
        ),
        pytest.param(
            ["odds", "--goal", "2,050,000"],
            "velmora-play odds: error: argument --goal: '2,050,000' reads as one number with thousands separators: "
            "write it without them (2050000)",
            id="thousands-with-leading-zeros",
        ),
        pytest.param(
            ["odds", "--balance", "-1,000"],
            "velmora-play odds: error: argument --balance: '-1,000' reads as one number with thousands separators: "
            "write it without them (-1000)",
            id="negative-thousands",
        ),
        pytest.param(
            ["--base-unit", "-inf"],
            "velmora-play play: error: argument --base-unit: '-inf' is not a usable amount",
            id="negative-infinity",
        ),
        pytest.param(
            ["--base-unit", "-1"], "velmora-play play: error: --base-unit cannot be negative (got -1)", id="-1"
        ),
        pytest.param(
            ["odds", "--goal", "-1e3"], "velmora-play odds: error: --goal cannot be negative (got -1000.0)", id="-1e3"
        ),
        pytest.param(
            ["--base-unit", "--seed", "3"],
            "velmora-play play: error: argument --base-unit: expected one argument",
            id="an-option-stays-an-option",
        ),
        pytest.param(
            ["--casino", "-Casino-"],
            "velmora-play play: error: argument --casino: expected one argument",
            id="a-dash-word-is-no-value",
        ),
        pytest.param(
            ["odds", "--loss-limit", "-nan"],
            "velmora-play odds: error: argument --loss-limit: '-nan' is not a usable amount",
            id="negative-nan",
        ),
        pytest.param(
            ["--out", "{a_file}"],
            "velmora-play play: error: the output folder {a_file} cannot be used: it is a file, not a folder",
            id="out-a-file",
        ),
        pytest.param(
            ["odds", "--out", "{dangling}"],
            "velmora-play odds: error: the output folder {dangling} cannot be used: it is a link to {missing}, which "
            "does not exist",
            id="out-a-dangling-link",
        ),
        *(
            pytest.param(
                [command, "--time-limit", given],
                f"velmora-play {command}: error: argument --time-limit: '{given}': the time limit must be more than 0 "
                "seconds (inf: none)",
                id=f"{command}-time-limit-{given}",
            )
            for command in ("odds", "best-policy")
            for given in ("-1", "0", "nan", "-inf")
        ),
        pytest.param(
            ["best-policy", "--time-limit", "ten"],
            "velmora-play best-policy: error: argument --time-limit: 'ten' is not a number of seconds",
            id="time-limit-a-word",
        ),
        *(
            pytest.param(
                [command, "--jobs", given],
                f"velmora-play {command}: error: argument --jobs: '{given}': the jobs must be from 1 to this "
                "machine's {cores} cores",
                id=f"{command}-jobs-{given}",
            )
            for command in ("odds", "best-policy")
            for given in ("0", "-2", "{one_too_many}")
        ),
    ],
)
def test_an_edge_of_the_command_line_is_refused_in_one_line(velmora, tmp_path, capsys, argv, message):
    a_file = tmp_path / "afile"
    a_file.write_text("not a folder")
    missing, dangling = tmp_path / "missing", tmp_path / "dangling"
    dangling.symlink_to(missing)
    names = {"a_file": a_file, "dangling": dangling, "missing": missing, "cores": cores(), "one_too_many": cores() + 1}
    argv = [arg.format(**names) for arg in argv]
    if "--out" not in argv:
        argv += ["--out", str(tmp_path / "out")]
    try:
        code = cli.main(argv)
    except SystemExit as leaving:
        code = leaving.code
    out, err = capsys.readouterr()
    assert code == ExitCode.BAD_INPUT
    assert out == "" and err.count("\n") == 1
    assert err.startswith(message.format(**names))
    assert sorted(path.name for path in tmp_path.iterdir()) == ["afile", "dangling"]
    assert a_file.read_text() == "not a folder"


@pytest.mark.parametrize(
    "argv, name, value",
    [
        (["odds", "--goal", "25,50,100"], "goal", [25, 50, 100]),
        (["odds", "--balance", "1, 000"], "balance", [1, 0]),  # spaced: a list, as asked
        (["odds", "--balance", "1000,2000"], "balance", [1000, 2000]),
        (["--seed", "-0"], "seed", 0),
        (["--base-unit=-1"], "base_unit", -1),
        (["odds", "--goal=-5,10"], "goal", [-5, 10]),
        (["odds", "--goal", "-5,10"], "goal", [-5, 10]),
    ],
)
def test_values_that_look_like_separators_or_options_are_read_as_typed(argv, name, value):
    args, _ = cli.parse(argv)
    assert getattr(args, name) == value


# Ctrl-C at any moment of the command's start ends it with the interrupt's status
# and one line, never a traceback.
class _InterruptedImport:
    """A finder that interrupts the loading of one module, as a Ctrl-C there would."""

    def __init__(self, name):
        self.name = name

    def find_spec(self, name, path=None, target=None):
        if name == self.name:
            raise KeyboardInterrupt
        return None


@pytest.mark.parametrize("module", ["velmora_sim.cli", "velmora_sim.settings"])
def test_ctrl_c_while_the_command_line_loads_ends_in_one_line(capsys, monkeypatch, module):
    from velmora_sim import entry_point

    for loaded in {"velmora_sim.cli", module}:
        monkeypatch.delitem(sys.modules, loaded)
    monkeypatch.setattr(sys, "meta_path", [_InterruptedImport(module), *sys.meta_path])
    assert entry_point.main(["--seed", "3"]) == ExitCode.INTERRUPTED
    assert capsys.readouterr() == ("", "velmora-play: interrupted\n")


def test_ctrl_c_while_parsing_ends_in_one_line(capsys, monkeypatch):
    from velmora_sim import entry_point

    def interrupted(argv):
        raise KeyboardInterrupt

    monkeypatch.setattr(cli, "parse", interrupted)
    assert entry_point.main(["--seed", "3"]) == ExitCode.INTERRUPTED
    assert capsys.readouterr() == ("", "velmora-play: interrupted\n")


def test_the_installed_command_starts_with_its_guard():
    shown = subprocess.run(
        [
            sys.executable,
            "-c",
            "from importlib.metadata import entry_points; "
            "print(entry_points(group='console_scripts')['velmora-play'].value)",
        ],
        capture_output=True,
        text=True,
        timeout=60,
        check=True,
    )
    assert shown.stdout.strip() == "velmora_sim.entry_point:command"


@pytest.mark.posix_only("signals, and timeout(1) to send one")
@pytest.mark.parametrize("delay", [0.03, 0.1, 0.3, 1.0])
def test_a_real_ctrl_c_early_in_the_start_ends_without_a_traceback(tmp_path, delay):
    command, out = Path(sys.executable).with_name("velmora-play"), tmp_path / "out"
    ended = subprocess.run(
        # the longest wait: the session is still playing when the latest interrupt comes
        ["timeout", "--preserve-status", "-s", "INT", str(delay), str(command), "--wait", "20", "--out", str(out)],
        capture_output=True,
        text=True,
        timeout=120,
        check=False,
        preexec_fn=hear_ctrl_c,
    )
    assert ended.returncode == ExitCode.INTERRUPTED, ended.stderr
    # a Ctrl-C in the script's own first imports gets the interpreter's default (seen under ASan at 0.03 s)
    if not _in_the_scripts_own_imports(ended.stderr):
        assert "Traceback" not in ended.stderr
        assert "interrupted" in ended.stderr.lower()


def _in_the_scripts_own_imports(stderr: str) -> bool:
    """The Ctrl-C came while the script the installer wrote was still at its
    own first lines (`import re`, `import sys`), above the one that imports
    the guard: nothing of ours has run, so nothing of ours can catch it."""
    script_line = re.search(r'velmora-play", line \d+, in <module>\n +import (re|sys)\n', stderr)
    return script_line is not None and "velmora_sim" not in stderr and stderr.rstrip().endswith("KeyboardInterrupt")


NOT_SAMPLED = "note: --sessions 1000: the odds are exact, no sessions were sampled"


@pytest.mark.parametrize(
    "argv, noted",
    [
        pytest.param(["--sessions", "1000"], True, id="exact"),
        pytest.param(["--sessions", "1000", "--json"], True, id="exact-json"),
        pytest.param(["--goal", "25,50", "--sessions", "1000"], True, id="exact-sweep"),
        pytest.param([], False, id="sessions-not-given"),
        pytest.param(["--max-states", "10", "--sessions", "1000"], False, id="sampled"),
    ],
)
def test_sessions_given_to_exact_odds_are_said_to_be_unused(tmp_path, capsys, argv, noted):
    assert cli.main(["odds", *argv, "--out", str(tmp_path)]) == ExitCode.OK
    out, err = capsys.readouterr()
    assert (NOT_SAMPLED in err.splitlines()) == noted
    assert NOT_SAMPLED not in out
    if "--json" in argv:
        json.loads(out)  # the answer is still one JSON object
