"""The exit codes of `velmora-play`."""

from __future__ import annotations

from enum import IntEnum


class ExitCode(IntEnum):
    """The exit status of `velmora-play`; each command's --help lists its own."""

    OK = 0
    BAD_INPUT = 2
    STRATEGY_ERROR = 3
    LEDGER_MISMATCH = 4
    WRITE_FAILED = 5
    INSTALL_FAILED = 6
    INTERRUPTED = 130
    READER_GONE = 141  # 128 + SIGPIPE, as a Unix tool whose reader went away
