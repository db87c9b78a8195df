"""velmora-play --page: the host page with the strategy installed, served until Ctrl-C.

The run's folder holds the patched copy of the page (`page/`), the host's
settings file under the simulated APPDATA (`appdata/Ambrisel/form_data.txt`)
and one folder of records and charts per session played (`sessions/`).
"""

from __future__ import annotations

import os
import sys

from .. import cli
from ..files import UnusableFolder, run_folder
from ..odds.sweep import listed
from .form_session import FormSessions
from .install import InstallFailed, copy_host_page, install_strategy
from .server import PageServer

# Options that make no sense for sessions started from the page.
_ONE_SESSION_EACH = ("sessions", "test_mode", "real_time", "compare_estimate", "show_chart", "odds")


def check(args, parser) -> None:
    """Raises cli.BadInput for options that the page does not take."""
    if listed(args):
        raise cli.BadInput(f"--{_option(listed(args)[0])} takes a list only with --odds")
    for name in _ONE_SESSION_EACH:
        if getattr(args, name) != parser.get_default(name):
            raise cli.BadInput(f"--page plays one session for each submit of its form: leave out --{_option(name)}")
    for name in ("wait", "ladder_step"):
        if getattr(args, name) != parser.get_default(name):
            raise cli.BadInput(f"--page takes the wait and the ladder step from its form: leave out --{_option(name)}")


def _option(name: str) -> str:
    return name.replace("_", "-")


def run(args, parser) -> int:
    try:
        check(args, parser)
        for warning in cli.validate(args):
            print(warning, file=sys.stderr)
    except cli.BadInput as problem:
        print(f"{parser.prog}: error: {problem}", file=sys.stderr)
        return cli.EXIT_BAD_INPUT
    if not cli.strategy_loads(parser.prog):
        return cli.EXIT_BAD_INPUT
    try:
        folder = run_folder(args.out, "page")
    except UnusableFolder as problem:
        print(f"{parser.prog}: error: {problem}", file=sys.stderr)
        return cli.EXIT_BAD_INPUT
    page = copy_host_page(folder / "page")
    try:
        install_strategy(page)
    except InstallFailed as failed:
        print(f"{parser.prog}: error: the installer did not patch {page}:\n{failed}", file=sys.stderr)
        return cli.EXIT_INSTALL_FAILED
    return serve(page, FormSessions(args, folder, announce=_say), parser.prog)


def _say(line: str) -> None:
    print(line, flush=True)


def serve(page, sessions: FormSessions, prog: str) -> int:
    server = PageServer(page, sessions)
    try:
        _say(f"The host page with Velmora installed: {server.url} (files in {sessions.folder}; Ctrl-C stops)")
        server.serve_forever()
    except KeyboardInterrupt:
        # A session still playing is ended first: the strategy module must not
        # be running in another thread while the interpreter shuts down.
        ended = sessions.stop()
        print(f"\n{prog}: stopped (sessions played: {sessions.played})", file=sys.stderr, flush=True)
        if not ended:  # it printed nothing for the whole wait: leave without it
            print(f"{prog}: a session did not end in time; leaving it", file=sys.stderr, flush=True)
            os._exit(cli.EXIT_INTERRUPTED)
        return cli.EXIT_INTERRUPTED
    finally:
        server.server_close()
    return 0
