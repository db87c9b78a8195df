"""Shared fixtures: the built Velmora module, loaded against a recording host,
the built Plinthor module, and a headless browser.

The host modules `Kestrova` and `Vistrel` must be importable before Velmora
is; placeholders are registered here, and each test binds a fresh `FakeHost`
on the module (the strategy looks its host up at the moment of every call).

The browser is Debian's Chromium driven through its own chromedriver; both
are named explicitly, so Selenium never looks for (or downloads) a driver of
its own.
"""

import contextlib
import io
import os
import shutil
import sys
import types

import pytest
from helpers.fakehost import FakeHost
from helpers.needed_tools import unavailable

for _name in ("Kestrova", "Vistrel"):
    sys.modules.setdefault(_name, types.ModuleType(_name))

try:
    import Velmora as _velmora
except ImportError as error:  # one clear failure instead of one per test
    _velmora = None
    _import_error = error


def pytest_configure(config):
    config.addinivalue_line(
        "markers", "posix_only(reason): needs what Windows lacks (fork, signals, setpriv, POSIX permissions)"
    )


def pytest_runtest_setup(item):
    marker = item.get_closest_marker("posix_only")
    if marker is not None and sys.platform == "win32":
        pytest.skip(f"not on Windows: {marker.kwargs.get('reason') or marker.args[0]}")


@pytest.fixture(scope="session")
def velmora():
    if _velmora is None:
        pytest.fail(f"the Velmora extension module cannot be imported: {_import_error}")
    return _velmora


@pytest.fixture
def host(velmora, monkeypatch):
    """A fresh recording host bound on the module, with `test` = 0."""
    fake = FakeHost().install(velmora, monkeypatch)
    monkeypatch.setattr(velmora, "test", 0)
    return fake


@pytest.fixture(scope="session")
def plinthor(tmp_path_factory):
    """Plinthor imported into this process against an empty host folder, so
    that its own patch at import finds nothing to change."""
    if "Plinthor" not in sys.modules:
        sys._MEIPASS = str(tmp_path_factory.mktemp("empty-host"))
        try:
            with contextlib.redirect_stdout(io.StringIO()):
                import Plinthor  # noqa: F401
        except ImportError as error:
            pytest.fail(f"the Plinthor extension module cannot be imported: {error}")
        finally:
            del sys._MEIPASS
    return sys.modules["Plinthor"]


@pytest.fixture(scope="session")
def browser():
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service

    chromium, driver_path = shutil.which("chromium"), shutil.which("chromedriver")
    if chromium is None or driver_path is None:
        unavailable("headless Chromium is not installed (apt-get install chromium chromium-driver)")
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
