"""Where the simulator's own lines go: one sink, a callable that takes a line.

The table's events, the host's notices and the runner's messages all go to
the sink they are given; `say` shows them, `silent` drops them, and a list's
`append` keeps them for a test. Every line the commands print goes through
`say`, so how the terminal is written to is decided here alone.

A reader that goes away (`velmora-play | head -5`) ends the output, not the
run: while `guarded_output` is in force, the first write that finds the pipe
closed points the stream at the null device, every later line is dropped
(the strategy's own printed lines too, since they go to the same stream), and
the run goes on to write its files. The command then exits with
`ExitCode.READER_GONE`, the status of a Unix tool stopped by SIGPIPE.

No line can fail for its characters (the strategy's lines hold →, − and ×):
while `guarded_output` is in force, output to a file or a pipe is written in
UTF-8, whatever the system's code page (cp1252 on many Windows machines), and
a terminal keeps its own encoding with what it cannot show replaced by "?".
"""

from __future__ import annotations

import contextlib
import os
import sys
from collections.abc import Callable, Iterator

Sink = Callable[[str], None]


class _Guarded:
    """A text stream that turns a closed pipe into silence."""

    def __init__(self, stream):
        self._stream = stream
        self.gone = False

    def write(self, text: str) -> int:
        if not self.gone:
            try:
                return self._stream.write(text)
            except BrokenPipeError:
                self._reader_went_away()
        return len(text)

    def flush(self) -> None:
        if not self.gone:
            try:
                self._stream.flush()
            except BrokenPipeError:
                self._reader_went_away()

    def _reader_went_away(self) -> None:
        self.gone = True
        # What is still buffered, and the interpreter's last flush, go to the
        # null device instead of raising again.
        with contextlib.suppress(OSError, ValueError, AttributeError):
            null = os.open(os.devnull, os.O_WRONLY)
            os.dup2(null, self._stream.fileno())
            os.close(null)

    def __getattr__(self, name):
        return getattr(self._stream, name)


_guards: list[_Guarded] = []


@contextlib.contextmanager
def guarded_output() -> Iterator[None]:
    """Standard output and error, with a reader that goes away ending the output quietly."""
    saved = sys.stdout, sys.stderr
    for stream in saved:
        _never_fail_on_characters(stream)
    sys.stdout, sys.stderr = _Guarded(sys.stdout), _Guarded(sys.stderr)
    _guards[:] = [sys.stdout, sys.stderr]
    try:
        yield
    finally:
        sys.stdout, sys.stderr = saved


def _never_fail_on_characters(stream) -> None:
    with contextlib.suppress(AttributeError, ValueError, OSError):  # not a reconfigurable text stream, or closed
        if stream.isatty():
            stream.reconfigure(errors="replace")
        else:
            stream.reconfigure(encoding="utf-8")


def reader_gone() -> bool:
    """Whether the reader of standard output went away during the command."""
    return bool(_guards) and _guards[0].gone


def say(line: str = "", *, error: bool = False, flush: bool = False) -> None:
    """Prints one line: on standard output, or with `error` on standard error.

    The streams are looked up at each call, so a redirected or captured
    stream (a page session's log, a test) gets the line."""
    print(line, file=sys.stderr if error else sys.stdout, flush=flush)


def silent(line: str) -> None:
    """The sink of a run that shows nothing (many sessions in a row)."""
