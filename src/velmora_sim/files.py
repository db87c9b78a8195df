"""The output folder of a run, and files written whole or not at all.

Every file is written to a temporary name beside it and then moved over its
final name, so that an interrupt or a full disk never leaves half a file: a
reader finds the old file, the new one, or none. Each run gets a sub-folder
of its own, so that files of an earlier run are never mixed with its own.

Windows refuses that move while another process (a browser showing the page,
a virus scanner) holds the file open, though it lets the file be written: a
move refused that way is tried a few times, and then the file is written in
place; if that write fails part way, the file's old bytes are put back.
"""

from __future__ import annotations

import contextlib
import os
import tempfile
import time
from collections.abc import Callable
from pathlib import Path
from typing import IO


class WriteFailed(Exception):
    """A file of the run could not be written; the text names the file and the system's reason."""

    def __init__(self, path: Path, reason: str):
        super().__init__(f"cannot write {path}: {reason}")
        self.path = path


class UnusableFolder(Exception):
    """The output folder cannot be made or written to."""


def failure_reason(error: OSError) -> str:
    """The system's reason for a failed file operation, in its own words."""
    return error.strerror or str(error)


def _file_mode() -> int:
    """The mode a plain open() would give a new file: 0666 less the umask.
    The temporary file is made with 0600 and gets this mode before its move."""
    return 0o666 & ~_umask()


def _umask() -> int:
    # Read where the system shows it: setting the umask to read it back would
    # change it for a moment under the page server's other threads.
    with contextlib.suppress(OSError, ValueError):
        with open("/proc/self/status", encoding="ascii") as status:
            for line in status:
                if line.startswith("Umask:"):
                    return int(line.split()[1], 8)
    mask = os.umask(0o022)
    os.umask(mask)
    return mask


def write_atomically(path: Path, write: Callable[[IO], None], *, binary: bool = False) -> Path:
    """Writes `path` through `write(handle)`, all at once."""
    file = FileInProgress(path, binary=binary)
    try:
        write(file.handle)
    except OSError as error:
        file.abandon()
        raise WriteFailed(file.path, failure_reason(error)) from None
    except BaseException:
        file.abandon()
        raise
    return file.finish()


class FileInProgress:
    """A file written a piece at a time, under a temporary name beside it:
    `finish` moves it into place whole, `abandon` removes it. Until then a
    reader finds the old file or none. For a file too large to be kept in
    memory until it is complete (a long session's log)."""

    def __init__(self, path: Path, *, binary: bool = False):
        self.path = Path(path)
        try:
            self.path.parent.mkdir(parents=True, exist_ok=True)
            handle_no, self.temporary = tempfile.mkstemp(
                dir=self.path.parent, prefix=f".{self.path.name}.", suffix=".part"
            )
        except OSError as error:
            raise WriteFailed(self.path, failure_reason(error)) from None
        mode = {"mode": "wb"} if binary else {"mode": "w", "encoding": "utf-8", "newline": ""}
        self.handle: IO = os.fdopen(handle_no, **mode)

    def finish(self) -> Path:
        try:
            self.handle.close()
            os.chmod(self.temporary, _file_mode())
            _move_into_place(self.temporary, self.path)
        except OSError as error:
            _remove(self.temporary)
            raise WriteFailed(self.path, failure_reason(error)) from None
        except BaseException:
            _remove(self.temporary)
            raise
        return self.path

    def abandon(self) -> None:
        with contextlib.suppress(OSError):
            self.handle.close()
        _remove(self.temporary)


REPLACE_TRIES = 5
REPLACE_PAUSE = 0.1  # seconds between two tries


def _move_into_place(temporary: str, path: Path) -> None:
    for attempt in range(1, REPLACE_TRIES + 1):
        try:
            os.replace(temporary, path)
            return
        except PermissionError:
            if attempt == REPLACE_TRIES:
                break
            time.sleep(REPLACE_PAUSE)
    _write_in_place(Path(temporary).read_bytes(), path)
    _remove(temporary)


def _write_in_place(content: bytes, path: Path) -> None:
    original = path.read_bytes()
    try:
        with open(path, "wb") as handle:
            handle.write(content)
    except BaseException:
        with open(path, "wb") as handle:
            handle.write(original)
        raise


def _remove(temporary: str) -> None:
    with contextlib.suppress(OSError):
        os.unlink(temporary)


def run_folder(parent: Path, label: str, now: Callable[[], float] = time.time) -> Path:
    """Makes `parent`/<date-time>-<label>, a new folder for one run, and checks that
    it takes files. Raises UnusableFolder with one line when it cannot."""
    parent = Path(parent)
    stamp = time.strftime("%Y%m%d-%H%M%S", time.localtime(now()))
    if problem := _not_a_folder(parent):
        raise UnusableFolder(f"the output folder {parent} cannot be used: {problem}")
    try:
        parent.mkdir(parents=True, exist_ok=True)
        for attempt in range(1, 1000):
            folder = parent / (f"{stamp}-{label}" + (f"-{attempt}" if attempt > 1 else ""))
            with contextlib.suppress(FileExistsError):
                folder.mkdir()
                break
        with tempfile.TemporaryFile(dir=folder):
            pass
    except OSError as error:
        raise UnusableFolder(f"the output folder {parent} cannot be used: {failure_reason(error)}") from None
    return folder


def _not_a_folder(path: Path) -> str:
    """Why a path that exists is no folder to write into ("" when it is one,
    or is not there yet): mkdir would only say "File exists"."""
    if path.is_symlink() and not path.exists():
        return f"it is a link to {os.readlink(path)}, which does not exist"
    if path.exists() and not path.is_dir():
        return "it is a file, not a folder"
    return ""


def remove_if_empty(folder: Path) -> None:
    """Removes a run's folder that nothing was written into (an interrupted or
    sampled run), so that no empty folder is left behind."""
    with contextlib.suppress(OSError):  # not empty, or already gone: kept as it is
        Path(folder).rmdir()
