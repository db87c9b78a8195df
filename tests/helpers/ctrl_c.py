"""Children that hear Ctrl-C as a terminal's command does.

A shell without job control (a CI runner, a background job) starts its
children with SIGINT ignored, and they inherit that; a user's command at a
terminal hears it. Tests that send SIGINT to a child start it this way.
"""

import signal
import subprocess


def hear_ctrl_c() -> None:
    """A child's `preexec_fn`: SIGINT back to its default."""
    signal.signal(signal.SIGINT, signal.SIG_DFL)


def terminal_command(command: list[str], cwd) -> subprocess.Popen:
    """The command started as a terminal's, its stdout and stderr read as text."""
    return subprocess.Popen(
        command, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, cwd=cwd, preexec_fn=hear_ctrl_c
    )
