"""A disk that fills up while a file is written: the first opening of one
path in one mode gives a file whose first write stores a few characters and
then fails as a full disk does; every other opening is the real one."""

from __future__ import annotations

import builtins
from os import PathLike
from pathlib import Path

NO_SPACE = OSError(28, "No space left on device")


class _FillingFile:
    def __init__(self, handle):
        self.handle = handle

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.handle.close()

    def write(self, data):
        self.handle.write(data[:3])
        raise NO_SPACE

    def writelines(self, lines):
        self.write("".join(lines))


def fill_disk_on_first_write(monkeypatch, path: Path, mode: str) -> None:
    """Patches `open` so that the first opening of `path` in `mode` fills the disk."""
    real_open = builtins.open
    opened = []

    def opening(file, mode_given="r", *args, **kwargs):
        handle = real_open(file, mode_given, *args, **kwargs)
        if isinstance(file, (str, PathLike)) and Path(file) == Path(path) and mode_given == mode and not opened:
            opened.append(file)
            return _FillingFile(handle)
        return handle

    monkeypatch.setattr("builtins.open", opening)
