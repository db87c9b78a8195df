"""The wheel a host developer installs: scripts/wheel.sh repairs it into a
manylinux wheel and proves it installs and imports where no compiler or
CMake is reachable, with its type stubs found by mypy. The wheel checked is
the one scripts/test.sh built and installed for this run, when its modules
are the ones loaded here; otherwise the script builds one. The repaired
wheel is opened too: the three native modules and both stub packages are in
it, under the manylinux tag."""

import importlib.util
import subprocess
import sys
import zipfile
from pathlib import Path

import pytest

ROOT = Path(__file__).resolve().parents[2]
NATIVE = {"Velmora": "Velmora", "Plinthor": "Plinthor", "velmora_sim._odds": "velmora_sim/_odds"}


def wheel_of_this_run():
    """build/wheelhouse's wheel, if the native modules loaded here came from it."""
    built = sorted((ROOT / "build" / "wheelhouse").glob("velmora-*.whl"))
    if len(built) != 1:
        return None
    members = {Path(name).name: name for name in zipfile.ZipFile(built[0]).namelist()}
    with zipfile.ZipFile(built[0]) as wheel:
        for module in NATIVE:
            origin = Path(importlib.util.find_spec(module).origin)
            if origin.name not in members or wheel.read(members[origin.name]) != origin.read_bytes():
                return None
    return built[0]


@pytest.mark.skipif(not sys.platform.startswith("linux"), reason="auditwheel repairs Linux wheels")
def test_the_repaired_wheel_installs_and_imports_without_a_compiler(tmp_path):
    built = wheel_of_this_run()
    command = [str(ROOT / "scripts" / "wheel.sh"), str(tmp_path), *([str(built)] if built else [])]
    result = subprocess.run(command, capture_output=True, text=True, timeout=1800)
    assert result.returncode == 0, result.stdout + result.stderr
    (wheel,) = (tmp_path / "wheelhouse").glob("*.whl")
    assert "-cp312-cp312-manylinux_" in wheel.name
    names = zipfile.ZipFile(wheel).namelist()
    for start in NATIVE.values():
        assert any(name.startswith(f"{start}.cpython-312-") and name.endswith(".so") for name in names), start
    assert {"Velmora-stubs/__init__.pyi", "Plinthor-stubs/__init__.pyi"} <= set(names)
    imported = [line.split() for line in result.stdout.splitlines() if line.startswith("imported ")]
    assert [words[1] for words in imported] == list(NATIVE)
    assert all(words[3].startswith(str(tmp_path / "host-venv")) for words in imported)
    assert "Success: no issues found in 1 source file" in result.stdout
