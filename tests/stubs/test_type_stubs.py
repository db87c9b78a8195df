"""The installed type stubs: mypy finds them with no search path of its own,
and they match the compiled modules' signatures (mypy's stubtest). Both run
in a fresh interpreter, as a developer would run them."""

import os
import subprocess
import sys
from pathlib import Path

import pytest

TYPED_HOST = Path(__file__).with_name("typed_host.py")


def run_tool(args, folder, **env_changes):
    """Runs `python -m <args>` in `folder` with MYPYPATH unset, so only what
    is installed (and env_changes) is seen."""
    env = {name: value for name, value in os.environ.items() if name not in ("MYPYPATH", "PYTHONPATH")}
    env.update(env_changes)
    return subprocess.run(
        [sys.executable, "-m", *args], cwd=folder, env=env, capture_output=True, text=True, timeout=300
    )


@pytest.fixture
def host_modules(tmp_path):
    """A folder with empty stand-ins for the host modules, which Velmora
    imports when it loads; stubtest has to load it."""
    folder = tmp_path / "host"
    folder.mkdir()
    for name in ("Kestrova", "Vistrel"):
        (folder / f"{name}.py").write_text("")
    return folder


def test_mypy_finds_the_installed_stubs(tmp_path):
    result = run_tool(["mypy", "--strict", "--cache-dir", str(tmp_path / "cache"), str(TYPED_HOST)], tmp_path)
    assert result.returncode == 0, result.stdout + result.stderr
    assert result.stdout.startswith("Success: no issues found in 1 source file")


def test_stubs_match_the_modules(tmp_path, host_modules):
    # Importing Plinthor looks for the host's files beside the installed
    # module; there are none there, so nothing is changed.
    result = run_tool(["mypy.stubtest", "Velmora", "Plinthor"], tmp_path, PYTHONPATH=str(host_modules))
    assert result.returncode == 0, result.stdout + result.stderr
    assert "Success: no issues found in 2 modules" in result.stdout


def installed_stub(module):
    """The stub file of the stub-only package `<module>-stubs`, as installed."""
    for entry in sys.path:
        stub = Path(entry or ".") / f"{module}-stubs" / "__init__.pyi"
        if stub.is_file():
            return stub
    raise AssertionError(f"no {module}-stubs package on sys.path")


@pytest.mark.parametrize(
    "module, signature, drifted",
    [
        ("Velmora", "def read_data_from_file(file_path: Any, /)", "def read_data_from_file(file_path: Any)"),
        ("Plinthor", "def add_code_after_two_lines(file_path", "def add_code_after_two_lines(path"),
    ],
    ids=["positional-only", "parameter-name"],
)
def test_stubtest_catches_a_signature_that_drifted(tmp_path, host_modules, module, signature, drifted):
    text = installed_stub(module).read_text()
    assert signature in text
    stubs = tmp_path / "stubs"
    stubs.mkdir()
    (stubs / f"{module}.pyi").write_text(text.replace(signature, drifted))
    result = run_tool(["mypy.stubtest", module], tmp_path, PYTHONPATH=str(host_modules), MYPYPATH=str(stubs))
    assert result.returncode == 1, result.stdout + result.stderr
    assert f"error: {module}.{drifted.split('(')[0].removeprefix('def ')} is inconsistent" in result.stdout
