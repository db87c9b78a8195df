"""The wheels a CI service builds with cibuildwheel, as its configuration in
pyproject.toml names them: CPython 3.12 on 64-bit Windows among them, where
the host runs."""

import shutil
import subprocess
import sys
from pathlib import Path

import pytest

ROOT = Path(__file__).resolve().parents[2]


@pytest.mark.parametrize(
    "platform, identifiers",
    [("windows", ["cp312-win_amd64"]), ("linux", ["cp312-manylinux_x86_64", "cp312-musllinux_x86_64"])],
)
def test_cibuildwheel_builds_cpython_312_on_64_bits(platform, identifiers):
    command = shutil.which("cibuildwheel", path=str(Path(sys.executable).parent))
    if command is None:
        pytest.skip("cibuildwheel is not installed (the test extra brings it)")
    listed = subprocess.run(
        [command, "--print-build-identifiers", "--platform", platform, str(ROOT)],
        capture_output=True,
        text=True,
        check=True,
        cwd=ROOT,
    ).stdout.split()
    assert listed == identifiers
