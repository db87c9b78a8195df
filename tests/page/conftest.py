"""A served copy of the host page with the strategy installed (the headless
browser is the `browser` fixture of tests/conftest.py)."""

from __future__ import annotations

import threading
from dataclasses import dataclass
from pathlib import Path

import pytest

from velmora_sim import cli
from velmora_sim.page.form_session import FormSessions
from velmora_sim.page.install import copy_host_page, install_strategy
from velmora_sim.page.server import PageServer


@dataclass
class ServedPage:
    url: str
    folder: Path  # the run's folder: page/, appdata/, sessions/
    sessions: FormSessions

    @property
    def page(self) -> Path:
        return self.folder / "page"

    @property
    def settings_file(self) -> Path:
        return self.sessions.settings_file


def command_settings(*argv: str):
    """The settings of `velmora-play page` as the command takes them."""
    args, _ = cli.parse(["page", *argv])
    settings, _ = cli.settings_and_options("page", args)
    return settings


@pytest.fixture
def serve(velmora, tmp_path):
    """Serves a fresh copy of the page, installed `installs` times; sessions play seed 1 first."""
    servers = []

    def start(installs: int = 1) -> ServedPage:
        folder = tmp_path / f"run{len(servers) + 1}"
        page = copy_host_page(folder / "page")
        for _ in range(installs):
            install_strategy(page)
        sessions = FormSessions(command_settings("--seed", "1"), folder)
        server = PageServer(page, sessions)
        threading.Thread(target=server.serve_forever, args=(0.05,), daemon=True).start()
        servers.append(server)
        return ServedPage(server.url, folder, sessions)

    yield start
    for server in servers:
        server.shutdown()
        server.server_close()


@pytest.fixture
def served(serve) -> ServedPage:
    return serve()
