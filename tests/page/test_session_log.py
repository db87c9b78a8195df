"""A page session's log goes to its file as the session plays (a long wait
makes hundreds of megabytes of it): only the lines the page shows stay in
memory, the file appears whole when the session ends, and a log that cannot
be written leaves no file and stops no session."""

import errno

import pytest

from velmora_sim.files import FileInProgress, WriteFailed
from velmora_sim.page import form_session
from velmora_sim.page.form_session import LOG_FILE, FormSessions
from velmora_sim.page.result_page import session_page
from velmora_sim.settings import Settings

FORM = {"strategy": "Velmora", "velmora_inc": "0.5", "wait": "0"}


def sessions_in(folder, said: list):
    return FormSessions(Settings(seed=1), folder, announce=said.append)


def test_the_log_is_on_its_way_to_the_file_while_the_session_plays(velmora, tmp_path, monkeypatch):
    monkeypatch.setattr(form_session, "LOG_HEAD", 3)
    monkeypatch.setattr(form_session, "LOG_TAIL", 2)
    real_play, seen = form_session.play, []

    def watched_play(settings, folder, say):
        def say_and_look(line):
            say(line)
            seen.append(((folder / LOG_FILE).exists(), len(list(folder.glob(f".{LOG_FILE}.*.part")))))

        return real_play(settings, folder, say=say_and_look)

    monkeypatch.setattr(form_session, "play", watched_play)
    session = sessions_in(tmp_path, []).play(FORM)
    assert seen and set(seen) == {(False, 1)}  # a temporary file beside it, never a part of the log under its name
    whole = session.log_file.read_text(encoding="utf-8").splitlines()
    assert session.log.count == len(whole) > 5
    assert (session.log.head, list(session.log.tail)) == (whole[:3], whole[-2:])  # all that memory holds
    assert [path.name for path in session.folder.iterdir() if path.name.startswith(".")] == []


class _FullDisk:
    """A log file whose disk fills after `room` lines (None: not even its start fits)."""

    def __init__(self, room):
        self.room = room

    def __call__(self, path):
        if self.room is None:
            raise WriteFailed(path, "No space left on device")
        started = FileInProgress(path)
        real_write, room = started.handle.write, [self.room]

        def write(text):
            room[0] -= 1
            if room[0] < 0:
                raise OSError(errno.ENOSPC, "No space left on device")
            return real_write(text)

        started.handle.write = write
        return started


@pytest.mark.parametrize("room", [None, 0, 5], ids=["at-its-start", "at-the-first-line", "part-way"])
def test_a_log_that_cannot_be_written_leaves_no_file_and_the_session_plays_on(velmora, tmp_path, monkeypatch, room):
    monkeypatch.setattr(form_session, "FileInProgress", _FullDisk(room))
    said = []
    session = sessions_in(tmp_path, said).play(FORM)
    assert session.run.error is None and session.run.outcome == "Table Limit"
    assert session.log_file is None
    assert [path.name for path in session.folder.iterdir() if "log" in path.name] == []
    assert said[0] == f"cannot write {session.folder / LOG_FILE}: No space left on device"
    assert session.log.count > 0  # the page still shows the session's lines
    assert 'id="log_file"' not in session_page(session)  # no link to a file that is not there
