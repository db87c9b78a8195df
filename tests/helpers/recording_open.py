"""`open` replaced by one that hands out recording context managers.

Both modules take `open` from the interpreter's built-ins at the moment of
use, so a test that swaps `builtins.open` sees every `with open(...)` they
perform: what `__enter__` and `__exit__` were given, and whether the file
was closed.
"""

from __future__ import annotations

import builtins


class RecordingFile:
    """A real file whose `with` protocol is recorded; `exit_answer` is what
    `__exit__` returns (or raises, when it is an exception)."""

    def __init__(self, file, exit_answer=None):
        self.file = file
        self.exit_answer = exit_answer
        self.exits: list[tuple] = []

    def __enter__(self):
        return self.file

    def __exit__(self, kind, value, traceback):
        self.exits.append((kind, value, traceback))
        self.file.close()
        if isinstance(self.exit_answer, BaseException):
            raise self.exit_answer
        return self.exit_answer


def record_opens(monkeypatch, exit_answer=None) -> list[RecordingFile]:
    """Replaces `builtins.open` for the test; returns the files opened."""
    real_open = builtins.open
    opened: list[RecordingFile] = []

    def recording_open(*args, **kwargs):
        opened.append(RecordingFile(real_open(*args, **kwargs), exit_answer))
        return opened[-1]

    monkeypatch.setattr(builtins, "open", recording_open)
    return opened
