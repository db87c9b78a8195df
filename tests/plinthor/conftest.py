"""Fixture for the installer's tests that import it in a new process: a host
folder holding a copy of the module with fresh index.html and scripts.js.
The module imported into the test process is the `plinthor` fixture of
tests/conftest.py, shared with the robustness tests."""

import pytest
from helpers.plinthor_host import install_copy, write_host


@pytest.fixture
def host_folder(tmp_path):
    install_copy(tmp_path)
    write_host(tmp_path)
    return tmp_path
