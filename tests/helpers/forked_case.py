"""Runs one test case in a forked child process.

A case that crashes the interpreter (a signal, an abort, a sanitizer
report) or never ends then fails as that one case, with the child's report,
instead of taking the whole test run down with it; Hypothesis goes on to
shrink it like any other failure.

In the child, standard input and output are /dev/null and standard error
(where a crash or sanitizer report goes) is a file the parent reads. The
case's own failure travels back as its formatted traceback.
"""

from __future__ import annotations

import faulthandler
import gc
import io
import os
import select
import signal
import sys
import tempfile
import traceback
import warnings

CASE_TIMEOUT = float(os.environ.get("VELMORA_FUZZ_CASE_TIMEOUT", "120"))


class CaseFailed(AssertionError):
    pass


def _child(case, report_path: str) -> None:
    status = 3
    try:
        devnull = os.open(os.devnull, os.O_RDWR)
        os.dup2(devnull, 0)
        os.dup2(devnull, 1)
        report = os.open(report_path, os.O_WRONLY | os.O_APPEND)
        os.dup2(report, 2)
        faulthandler.enable(file=2)  # a crash also reports where Python was
        sys.stdout = io.StringIO()
        sys.stderr = io.StringIO()
        unclosed = []
        sys.unraisablehook = lambda report: unclosed.append(report.exc_value)
        warnings.simplefilter("error", ResourceWarning)
        try:
            case()
            gc.collect()
            leaks = [e for e in unclosed if isinstance(e, ResourceWarning)]
            if leaks:
                raise CaseFailed(f"files left open: {leaks!r}")
            status = 0
        except BaseException:
            text = traceback.format_exc()
            # Reopened by name: the case may have closed any descriptor.
            fd = os.open(report_path, os.O_WRONLY | os.O_APPEND)
            os.write(fd, text.encode("utf-8", "backslashreplace"))
            status = 1
    finally:
        os._exit(status)


def _wait(pid: int, timeout: float) -> tuple[int, bool]:
    """(wait status, timed out)"""
    pidfd = os.pidfd_open(pid)
    try:
        ready, _, _ = select.select([pidfd], [], [], timeout)
    finally:
        os.close(pidfd)
    if not ready:
        os.kill(pid, signal.SIGKILL)
        return os.waitpid(pid, 0)[1], True
    return os.waitpid(pid, 0)[1], False


def run_forked(case, timeout: float = CASE_TIMEOUT) -> None:
    """Calls `case()` in a child; raises CaseFailed when it raised, crashed or hung."""
    sys.stdout.flush()
    sys.stderr.flush()
    with tempfile.NamedTemporaryFile(prefix="velmora-case-", suffix=".log") as report:
        pid = os.fork()
        if pid == 0:
            _child(case, report.name)
        status, timed_out = _wait(pid, timeout)
        with open(report.name, encoding="utf-8", errors="replace") as log:
            text = log.read()
    if timed_out:
        raise CaseFailed(f"the case did not end within {timeout} s\n{text}")
    if os.WIFSIGNALED(status):
        raise CaseFailed(f"the interpreter died of {signal.Signals(os.WTERMSIG(status)).name}\n{text}")
    code = os.WEXITSTATUS(status)
    if code != 0:
        raise CaseFailed(f"exit status {code}\n{text}")
