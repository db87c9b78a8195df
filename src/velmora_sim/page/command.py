"""velmora-play page: the host page with the strategy installed, served until Ctrl-C.

The run's folder holds the patched copy of the page (`page/`), the host's
settings file under the simulated APPDATA (`appdata/Ambrisel/form_data.txt`)
and one folder of records and charts per session played (`sessions/`).
"""

from __future__ import annotations

import os
from dataclasses import dataclass
from pathlib import Path

from ..exit_codes import ExitCode
from ..files import run_folder
from ..output import say
from ..session import require_strategy
from ..settings import Settings, check_count
from .form_session import FormSessions
from .install import InstallFailed, copy_host_page, install_strategy
from .server import PageServer


@dataclass(frozen=True)
class PageOptions:
    """What only the page command takes."""

    out: Path


def run(settings: Settings, options: PageOptions, prog: str) -> int:
    settings.check_money()
    settings.check_table()
    check_count("seed", settings.seed, lowest=0)
    warnings = settings.base_unit_warnings(with_ladder_step=False)  # the ladder step comes with each form
    require_strategy()
    folder = run_folder(options.out, "page")
    for warning in warnings:
        say(warning, error=True)
    page = copy_host_page(folder / "page")
    try:
        install_strategy(page)
    except InstallFailed as failed:
        say(f"{prog}: error: the installer did not patch {page}:\n{failed}", error=True)
        return ExitCode.INSTALL_FAILED
    return serve(page, FormSessions(settings, folder, announce=_announce), prog)


def _announce(line: str) -> None:
    say(line, flush=True)


def serve(page, sessions: FormSessions, prog: str) -> int:
    server = PageServer(page, sessions)
    try:
        _announce(f"The host page with Velmora installed: {server.url} (files in {sessions.folder}; Ctrl-C stops)")
        server.serve_forever()
    except KeyboardInterrupt:
        # A session still playing is ended first: the strategy module must not
        # be running in another thread while the interpreter shuts down.
        ended = sessions.stop()
        say(f"\n{prog}: stopped (sessions played: {sessions.played})", error=True, flush=True)
        if not ended:  # it printed nothing for the whole wait: leave without it
            say(f"{prog}: a session did not end in time; leaving it", error=True, flush=True)
            os._exit(ExitCode.INTERRUPTED)
        return ExitCode.INTERRUPTED
    finally:
        server.server_close()
    return ExitCode.OK
