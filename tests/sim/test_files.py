"""A run's files are written whole or not at all, also where the system
refuses to replace a file that another process holds open (Windows)."""

import os
import re

import pytest
from helpers.full_disk import fill_disk_on_first_write

from velmora_sim import files


@pytest.fixture
def held_open(monkeypatch):
    """`os.replace` refused with PermissionError the first `refusals` times,
    as Windows refuses it while the file is open elsewhere; the pauses between
    tries are recorded instead of slept."""
    pauses = []
    monkeypatch.setattr(files.time, "sleep", pauses.append)
    calls = []

    def hold(refusals):
        replace = os.replace

        def refusing(source, target):
            calls.append(target)
            if len(calls) <= refusals:
                raise PermissionError(13, "The process cannot access the file because it is being used")
            return replace(source, target)

        monkeypatch.setattr(files.os, "replace", refusing)

    return hold, calls, pauses


@pytest.mark.parametrize("refusals, in_place", [(0, False), (4, False), (5, True)], ids=["free", "then-free", "held"])
def test_a_file_held_open_elsewhere_is_written_all_the_same(tmp_path, held_open, refusals, in_place):
    hold, calls, pauses = held_open
    page = tmp_path / "index.html"
    page.write_text("old page\n")
    inode = page.stat().st_ino
    hold(refusals)
    files.write_atomically(page, lambda handle: handle.write("new page\n"))
    assert page.read_text() == "new page\n"
    assert (page.stat().st_ino == inode) is in_place
    assert len(calls) == min(refusals + 1, files.REPLACE_TRIES)
    assert pauses == [files.REPLACE_PAUSE] * (len(calls) - 1)
    assert os.listdir(tmp_path) == ["index.html"]


def test_a_failed_write_in_place_puts_the_old_file_back(tmp_path, held_open, monkeypatch):
    hold, _, _ = held_open
    page = tmp_path / "index.html"
    page.write_text("old page\n")
    hold(files.REPLACE_TRIES)
    fill_disk_on_first_write(monkeypatch, page, "wb")  # the in-place write; the putting back succeeds
    with pytest.raises(files.WriteFailed, match=r"cannot write .*index.html: No space left on device"):
        files.write_atomically(page, lambda handle: handle.write("new page\n"))
    assert page.read_text() == "old page\n"
    assert os.listdir(tmp_path) == ["index.html"]


@pytest.mark.parametrize("ending, left", [("finish", "new log\nline 2\n"), ("abandon", "old log\n")])
def test_a_file_written_piece_by_piece_appears_whole_or_not_at_all(tmp_path, ending, left):
    log = tmp_path / "session_log.txt"
    log.write_text("old log\n")
    growing = files.FileInProgress(log)
    growing.handle.write("new log\n")
    growing.handle.flush()
    assert log.read_text() == "old log\n"  # a reader finds the old file until the end
    growing.handle.write("line 2\n")
    getattr(growing, ending)()
    assert log.read_text() == left
    assert [path.name for path in tmp_path.iterdir()] == ["session_log.txt"]  # no temporary file is left


def test_a_file_that_cannot_be_started_says_why(tmp_path):
    (tmp_path / "afile").write_text("not a folder")
    path = tmp_path / "afile" / "log.txt"
    with pytest.raises(files.WriteFailed, match=f"cannot write {re.escape(str(path))}: "):
        files.FileInProgress(path)
