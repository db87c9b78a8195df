"""The `velmora-play` command's entry point: Ctrl-C guarded from the first moment.

Loading the command line takes a while (the native core, the settings); a
Ctrl-C in that time would otherwise end the run with a traceback. This module
imports nothing heavy itself, so the guard is in place before anything else
is loaded: an interrupt before the command line has taken over ends the run
with one line and the interrupt's exit status. Once the command has ended,
a Ctrl-C has nothing left to stop: it is ignored, where the interpreter's
shutdown would otherwise be killed by it without a word.
"""

from __future__ import annotations

import sys

PROG = "velmora-play"
INTERRUPTED = 130  # ExitCode.INTERRUPTED, not imported: that module comes after the guard


def main(argv=None) -> int:
    """The command line run in this process, an interrupt at any point of it ending in one line."""
    try:
        from .cli import main as run

        return run(argv)
    except KeyboardInterrupt:
        return _interrupted()


def command() -> int:
    """The installed command: `main`, then deaf to Ctrl-C until the process ends."""
    try:
        import signal  # here, not at the top: a Ctrl-C during its import is guarded too

        code = main()
        signal.signal(signal.SIGINT, signal.SIG_IGN)
    except KeyboardInterrupt:  # after the command's end, before the signal was ignored
        return _interrupted()
    return code


def _interrupted() -> int:
    print(f"{PROG}: interrupted", file=sys.stderr, flush=True)
    return INTERRUPTED


if __name__ == "__main__":
    sys.exit(command())
