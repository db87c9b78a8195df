"""The stand-in host frozen by PyInstaller, one bundle of each kind built once
per test session from the modules installed in this interpreter, and fresh
copies of the one-folder bundle for the tests that change it."""

from __future__ import annotations

import importlib.util
import os
import shutil
import stat
import sys
import tempfile
from pathlib import Path

import pytest
from helpers.needed_tools import unavailable

from velmora_sim.frozen import build


def _built(kind, tmp_path_factory):
    if importlib.util.find_spec("PyInstaller") is None:
        unavailable("PyInstaller is not installed (pip install '.[test]')")
    if not sys.platform.startswith("linux"):
        pytest.skip("the frozen host's checks run the Linux bundle")
    folder = tmp_path_factory.mktemp(f"frozen-{kind}")
    return build.build(kind, folder / "dist", folder / "work")


@pytest.fixture(scope="session")
def onefile_host(tmp_path_factory):
    """The one-file executable: it unpacks itself afresh on every launch."""
    return _built("onefile", tmp_path_factory)


@pytest.fixture(scope="session")
def onedir_host(tmp_path_factory):
    """The one-folder executable; its files sit in _internal/ beside it."""
    return _built("onedir", tmp_path_factory)


def _copy_bundle(executable, target):
    """A copy of the one-folder bundle in `target`; returns its executable."""
    shutil.copytree(executable.parent, target, symlinks=True)
    return target / executable.name


@pytest.fixture
def onedir_copy(onedir_host, tmp_path):
    return _copy_bundle(onedir_host, tmp_path / "bundle")


@pytest.fixture
def shared_folder():
    """A folder every user can reach (pytest's own temporary folders are
    private to their owner), removed with all it holds afterwards."""
    folder = Path(tempfile.mkdtemp(prefix="velmora-host-"))
    folder.chmod(0o755)
    yield folder
    for path in [folder, *folder.rglob("*")]:
        if not path.is_symlink():
            path.chmod(path.stat().st_mode | stat.S_IWUSR)
    shutil.rmtree(folder)


@pytest.fixture
def read_only_onedir(onedir_host, shared_folder):
    """A copy of the one-folder bundle that nobody but root may change, as an
    administrator installs it. Root may write anywhere, so as root the host
    is started as an ordinary user (helpers.frozen_host.launch), through setpriv."""
    if os.geteuid() == 0 and shutil.which("setpriv") is None:
        unavailable("setpriv is not installed (util-linux)")
    executable = _copy_bundle(onedir_host, shared_folder / "bundle")
    for path in [executable.parent, *executable.parent.rglob("*")]:
        if not path.is_symlink():
            path.chmod(path.stat().st_mode & ~(stat.S_IWUSR | stat.S_IWGRP | stat.S_IWOTH))
    return executable
