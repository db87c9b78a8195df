"""Fixtures for the installer: the module imported into the test process
(against an empty host folder, so its own patch finds nothing to do), and a
host folder holding a copy of the module with fresh index.html and
scripts.js for tests that import it in a new process."""

import contextlib
import io
import sys

import pytest

from plinthor_host import install_copy, write_host


@pytest.fixture(scope="session")
def plinthor(tmp_path_factory):
    empty = tmp_path_factory.mktemp("empty-host")
    sys._MEIPASS = str(empty)
    try:
        with contextlib.redirect_stdout(io.StringIO()):
            import Plinthor
    except ImportError as error:
        pytest.fail(f"the Plinthor extension module cannot be imported: {error}")
    finally:
        del sys._MEIPASS
    return Plinthor


@pytest.fixture
def host_folder(tmp_path):
    install_copy(tmp_path)
    write_host(tmp_path)
    return tmp_path
