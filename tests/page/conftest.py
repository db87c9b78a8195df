"""A served copy of the host page with the strategy installed, and a headless browser.

The browser is Debian's Chromium driven through its own chromedriver; both
are named explicitly, so Selenium never looks for (or downloads) a driver of
its own. Outside CI a machine without them skips the browser tests; in CI
(the variable CI set) their absence is a failure.
"""

from __future__ import annotations

import os
import shutil
import threading
from dataclasses import dataclass
from pathlib import Path

import pytest

from velmora_sim import cli
from velmora_sim.page.form_session import FormSessions
from velmora_sim.page.install import copy_host_page, install_strategy
from velmora_sim.page.server import PageServer

BROWSER = "chromium"
DRIVER = "chromedriver"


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


def command_args(*argv: str):
    """The options of `velmora-play page` as the command parses them."""
    args, _ = cli.parse(["page", *argv])
    return args


@pytest.fixture
def serve(velmora, tmp_path):
    """Serves a fresh copy of the page, installed `installs` times; sessions play seed 1 first."""
    servers = []

    def start(installs: int = 1) -> ServedPage:
        folder = tmp_path / f"run{len(servers) + 1}"
        page = copy_host_page(folder / "page")
        for _ in range(installs):
            install_strategy(page)
        sessions = FormSessions(command_args("--seed", "1"), folder)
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


def _unavailable(reason: str):
    if os.environ.get("CI"):
        pytest.fail(f"{reason}: CI must install it (.ci/run)")
    pytest.skip(reason)


@pytest.fixture(scope="session")
def browser():
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service

    chromium, driver_path = shutil.which(BROWSER), shutil.which(DRIVER)
    if chromium is None or driver_path is None:
        _unavailable("headless Chromium is not installed (apt-get install chromium chromium-driver)")
    options = webdriver.ChromeOptions()
    options.binary_location = chromium
    for argument in ("--headless=new", "--no-sandbox", "--disable-dev-shm-usage", "--window-size=1000,900"):
        options.add_argument(argument)
    options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
    # The browser is not ours: a sanitizer runtime preloaded for our modules stays out of it.
    environment = {name: value for name, value in os.environ.items() if name != "LD_PRELOAD"}
    service = Service(executable_path=driver_path, env=environment)
    driver = webdriver.Chrome(options=options, service=service)
    yield driver
    driver.quit()
