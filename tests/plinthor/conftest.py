"""Fixtures for the installer: the module imported into the test process
(against an empty host folder, so its own patch finds nothing to do), and a
host folder holding a copy of the module with fresh index.html and
scripts.js for tests that import it in a new process."""

import pytest
from plinthor_host import import_in_this_process, install_copy, write_host


@pytest.fixture(scope="session")
def plinthor(tmp_path_factory):
    try:
        return import_in_this_process(tmp_path_factory.mktemp("empty-host"))
    except ImportError as error:
        pytest.fail(f"the Plinthor extension module cannot be imported: {error}")


@pytest.fixture
def host_folder(tmp_path):
    install_copy(tmp_path)
    write_host(tmp_path)
    return tmp_path
