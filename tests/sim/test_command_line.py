"""The command line as a whole: its help is built without the commands'
modules, and what a command refuses ends it in one line, whichever command."""

import subprocess
import sys

import pytest

from velmora_sim import cli
from velmora_sim.exit_codes import ExitCode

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
