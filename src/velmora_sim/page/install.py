"""A copy of the stand-in host page, with the strategy installed into it.

The installer patches the files of the folder named by `sys._MEIPASS` when
that attribute exists, as in a host that runs unpacked from one executable.
Setting it in a child process points the installer at the copy and leaves
the installed package's own folder untouched; a child, because the installer
patches once per process.
"""

from __future__ import annotations

import subprocess
import sys
from pathlib import Path

from ..files import write_atomically

HOST_PAGE = Path(__file__).resolve().parent / "host"
HOST_FILES = ("index.html", "scripts.js", "style.css")

_INSTALL = "import sys\nsys._MEIPASS = sys.argv[1]\nimport Plinthor\n"


class InstallFailed(Exception):
    """The installer did not patch the page; the text holds what it reported."""


def copy_host_page(folder: Path) -> Path:
    """Copies the stand-in page into `folder` (made if missing) and returns it."""
    folder = Path(folder)
    for name in HOST_FILES:
        content = (HOST_PAGE / name).read_bytes()
        write_atomically(folder / name, lambda handle, content=content: handle.write(content), binary=True)
    return folder


def install_strategy(folder: Path) -> None:
    """Runs the installer against the page in `folder`. It reports a problem
    only by printing, so any printed line, like a failed import, means the
    page was not patched as intended."""
    child = subprocess.run(
        [sys.executable, "-c", _INSTALL, str(folder)],
        capture_output=True,
        text=True,
        timeout=120,
    )
    said = (child.stdout + child.stderr).strip()
    if child.returncode != 0 or said:
        raise InstallFailed(said or f"the installer exited with status {child.returncode}")
