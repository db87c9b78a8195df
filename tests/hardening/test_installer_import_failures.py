"""Importing the installer with a host folder value that cannot make paths.

The import fails with the error the path computation raised (the same kind,
interrupts included), touches no file and leaves nothing behind: a second
import in the same process, with a usable folder, runs the whole patch. A
folder value that makes paths the files cannot be opened at is reported
line by line and the import succeeds; a second import then changes nothing.
Each case runs in a fresh interpreter.
"""

import pytest
from helpers.plinthor_host import (
    HOST_HTML,
    HOST_JS,
    PATCHED_HTML,
    PATCHED_JS,
    install_copy,
    read_host,
    run_python,
    write_host,
)

PRELUDE = """
class HostileError(Exception):
    pass

class Path:
    def __init__(self, error):
        self.error = error
    def __fspath__(self):
        raise self.error
"""


@pytest.mark.parametrize(
    "meipass, first, patched",
    [
        ("None", "TypeError", True),
        ("3", "TypeError", True),
        ("b'folder'", "TypeError", True),
        ("Path(HostileError('no path'))", "HostileError", True),
        ("Path(KeyboardInterrupt())", "KeyboardInterrupt", True),
        ("'\\x00'", "imported", False),
    ],
    ids=["none", "int", "bytes", "fspath-raises", "fspath-interrupts", "nul-in-path"],
)
def test_a_failed_installation_can_be_retried(tmp_path, meipass, first, patched):
    install_copy(tmp_path)
    write_host(tmp_path)
    code = (
        PRELUDE
        + f"""
sys._MEIPASS = {meipass}
try:
    import Plinthor
except BaseException as error:
    print("first:", type(error).__name__)
else:
    print("first: imported")
sys._MEIPASS = {str(tmp_path)!r}
import Plinthor
print("second: imported")
"""
    )
    result = run_python(code, tmp_path)
    assert result.returncode == 0, result.stderr
    lines = result.stdout.splitlines()
    assert lines[-1] == "second: imported"
    assert f"first: {first}" in lines
    expected = (PATCHED_HTML, PATCHED_JS) if patched else (HOST_HTML, HOST_JS)
    assert read_host(tmp_path) == tuple(text.encode() for text in expected)
