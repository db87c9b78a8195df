"""One session from the host's form: the settings file written, then read by the strategy.

The host's form stores what the user typed as a JSON object in
`APPDATA/Ambrisel/form_data.txt`; a session started with `number` = 0 reads
that file, empties it and parses it with the strategy's own
`process_velmora_data`. Here APPDATA is a folder of the run, so the strategy
takes its settings through that same route. One session plays at a time: the
settings file, the environment variable and the strategy module's bound host
are shared by every session of the process. A form sent while one plays is
not played; its sender waits for the session that plays (`Playing`) and gets
that session's answer.
"""

from __future__ import annotations

import contextlib
import json
import os
import threading
from collections import deque
from collections.abc import Callable
from dataclasses import dataclass, field
from pathlib import Path

from ..files import FileInProgress, WriteFailed, failure_reason, remove_if_empty, write_atomically
from ..output import silent
from ..session import SessionRun, load_velmora, play
from ..settings import BadInput, Settings, form_word
from .amounts import amount
from .form_reading import Reading, ladder_step_reading, wait_reading

PLAYED_STRATEGY = "Velmora"
LOG_FILE = "session_log.txt"  # in the session's folder: every line of the session
LOG_HEAD = LOG_TAIL = 100  # lines of a long log kept for the page: its first and its last


class Refused(Exception):
    """The form asks for a session that cannot be played; the text says why."""


class LogExcerpt:
    """What the page shows of a session's log: its first and last lines, and how many there were."""

    def __init__(self):
        self.head: list[str] = []
        self.tail: deque[str] = deque(maxlen=LOG_TAIL)
        self.head_size = LOG_HEAD
        self.count = 0

    def add(self, line: str) -> None:
        self.count += 1
        if len(self.head) < self.head_size:
            self.head.append(line)
        else:
            self.tail.append(line)

    def lines(self) -> list[str]:
        """Every line, for a log no longer than the head and the tail together."""
        return [*self.head, *self.tail]


@dataclass
class FormSession:
    number: int
    form: dict[str, str]
    wait: Reading  # what the strategy's parser makes of the form
    ladder_step: Reading
    warnings: list[str]
    run: SessionRun
    folder: Path
    log: LogExcerpt = field(default_factory=LogExcerpt)  # the strategy's lines and the table's
    log_file: Path | None = None  # None: it could not be written


class Playing:
    """The session that plays now, as a form sent meanwhile waits for it:
    that form is not played, and its sender gets this session's answer."""

    def __init__(self):
        self._ended = threading.Event()
        self._session: FormSession | None = None
        self._error: BaseException | None = None

    def end(self, session: FormSession | None = None, error: BaseException | None = None) -> None:
        self._session, self._error = session, error
        self._ended.set()

    def answer(self) -> FormSession:
        """The session's answer once it ends; the error it ended with is
        raised here too. (Ctrl-C on the server ends the session first.)"""
        self._ended.wait()
        if self._error is not None:
            raise self._error
        assert self._session is not None
        return self._session


class SessionRunning(Exception):
    """A form came while another session plays: `playing` is that session."""

    def __init__(self, playing: Playing):
        super().__init__("a session is playing")
        self.playing = playing


@dataclass(frozen=True)
class _Asked:
    """A form's session, checked and not yet played."""

    form: dict[str, str]
    wait: int
    ladder_step: float
    settings: Settings
    warnings: list[str]


class _SessionLog:
    """The lines of one session in order: the table's (`say`) and the
    strategy's own printed lines (`write`, as its standard output).

    A session with a long wait plays tens of thousands of rounds, hundreds
    of megabytes of lines: they go straight to the log file (written under a
    temporary name, moved into place when the session ends), and only the
    page's excerpt stays in memory. A log that cannot be written leaves no
    file, and the session plays on.

    Once the server stops, the session's next line raises an interrupt in the
    session's thread, where the session ends as Ctrl-C ends one of the
    command's: the strategy lets interrupts through, and `play` keeps it."""

    def __init__(self, path: Path, stopping: threading.Event):
        self.excerpt = LogExcerpt()
        self.pending = ""
        self.stopping = stopping
        self.interrupted = False
        self.path = path
        self.failed: WriteFailed | None = None
        try:
            self.file: FileInProgress | None = FileInProgress(path)
        except WriteFailed as failed:
            self.file, self.failed = None, failed

    def say(self, line: str) -> None:
        self._stop_if_asked()
        self._add(line)

    def write(self, text: str) -> int:
        self._stop_if_asked()
        *complete, self.pending = (self.pending + text).split("\n")
        for line in complete:
            self._add(line)
        return len(text)

    def flush(self) -> None:
        return None

    def close(self) -> Path | None:
        """Ends the log: the file moved into place, or None when it could not be written."""
        if self.pending:
            self._add(self.pending)
            self.pending = ""
        if self.file is None:
            return None
        try:
            return self.file.finish()
        except WriteFailed as failed:
            self.failed = failed
            return None

    def abandon(self) -> None:
        if self.file is not None:
            self.file.abandon()
            self.file = None

    def _add(self, line: str) -> None:
        self.excerpt.add(line)
        if self.file is None:
            return
        try:
            self.file.handle.write(line + "\n")
        except OSError as error:  # a full disk: the session plays on, without its log file
            self.file.abandon()
            self.file, self.failed = None, WriteFailed(self.path, failure_reason(error))

    def _stop_if_asked(self) -> None:
        if self.stopping.is_set() and not self.interrupted:
            self.interrupted = True
            raise KeyboardInterrupt("the server was stopped")


@contextlib.contextmanager
def _environment(name: str, value: str):
    saved = os.environ.get(name)
    os.environ[name] = value
    try:
        yield
    finally:
        if saved is None:
            del os.environ[name]
        else:
            os.environ[name] = saved


class FormSessions:
    """Plays the sessions the page's form asks for, one at a time.

    `settings` are the command's: the session's amounts, table and seed.
    Session k plays the seed `settings.seed` + k - 1, with the form's wait and
    ladder step, and writes into its own folder under `folder`/sessions."""

    def __init__(self, settings: Settings, folder: Path, announce: Callable[[str], None] = silent):
        self.settings = settings
        self.announce = announce
        self.folder = Path(folder)
        self.appdata = self.folder / "appdata"
        self.settings_file = self.appdata / "Ambrisel" / "form_data.txt"
        self.played = 0
        self._state = threading.Condition()  # guards `_playing`; told when a session ends
        self._playing: Playing | None = None
        self._stopping = threading.Event()

    def play(self, form: dict[str, str]) -> FormSession:
        """Plays the form's session and returns it. Raises Refused for a form
        no session can be played with, and SessionRunning, with nothing
        written, while another session plays."""
        with self._state:
            if self._playing is not None:
                raise SessionRunning(self._playing)
            if self._stopping.is_set():
                raise Refused("the server is stopping")
            asked = self._check(form)  # a refused form never counts as playing
            self._playing = playing = Playing()
        try:
            session = self._play(asked)
        except BaseException as error:
            playing.end(error=error)
            raise
        else:
            playing.end(session)
            return session
        finally:
            with self._state:
                self._playing = None
                self._state.notify_all()

    @property
    def busy(self) -> bool:
        """Whether a session plays now."""
        with self._state:
            return self._playing is not None

    def stop(self, timeout: float = 30.0) -> bool:
        """Ends the session that plays, at its next line, and waits for it.
        True when no session plays any more; none starts after this."""
        self._stopping.set()
        with self._state:
            return self._state.wait_for(lambda: self._playing is None, timeout)

    def _check(self, form: dict[str, str]) -> _Asked:
        chosen = form.get("strategy", "")
        if chosen != PLAYED_STRATEGY:
            raise Refused(f"this table plays the {PLAYED_STRATEGY} strategy only (the form chose {chosen!r})")
        wait, ladder_step = load_velmora().process_velmora_data(form)
        try:
            settings = self.settings.for_form(wait, ladder_step, self.settings.seed + self.played)
            warnings = settings.check_session(form_word)  # in the words of the form, not of the options
        except BadInput as problem:
            raise Refused(str(problem)) from None
        return _Asked(form, wait, ladder_step, settings.as_played(), warnings)

    def _play(self, asked: _Asked) -> FormSession:
        settings = asked.settings
        number = self.played + 1
        session_folder = self.folder / "sessions" / f"{number:03d}-seed{settings.seed}"
        try:
            session_folder.mkdir(parents=True, exist_ok=True)  # a failed write may have left it empty
        except OSError as error:
            raise WriteFailed(session_folder, failure_reason(error)) from None
        write_atomically(self.settings_file, lambda handle: json.dump(asked.form, handle))
        self.played = number
        log = _SessionLog(session_folder / LOG_FILE, self._stopping)
        try:
            with _environment("APPDATA", str(self.appdata)), contextlib.redirect_stdout(log):
                run = play(settings, session_folder, say=log.say)
        except BaseException:  # no session to answer with: no log file either
            log.abandon()
            raise
        log_file = log.close()
        if log.failed is not None:  # said; the session's answer still goes out
            self.announce(str(log.failed))
        if run.interrupted:
            remove_if_empty(session_folder)
            remove_if_empty(session_folder.parent)
        self.announce(_played_line(number, asked, run, session_folder))
        return FormSession(
            number,
            asked.form,
            wait_reading(asked.form, asked.wait),
            ladder_step_reading(asked.form, asked.ladder_step),
            asked.warnings,
            run,
            session_folder,
            log.excerpt,
            log_file,
        )


def _played_line(number: int, asked: _Asked, run: SessionRun, session_folder: Path) -> str:
    """The server's line for a session played, its amounts written as the page writes them."""
    if run.interrupted:
        ended = f"stopped before it ended ({run.interrupted})"
    elif run.error is not None:
        ended = f"the strategy stopped with an error: {type(run.error).__name__}: {run.error}"
    else:
        final = "none" if run.final_balance is None else amount(run.final_balance, asked.settings.currency)
        ended = f"{run.outcome}, final balance {final}"
    where = f"files in {session_folder}" if session_folder.exists() else "no files written"
    played = f"seed {asked.settings.seed}, wait {asked.wait}, ladder step {asked.ladder_step}"
    return f"session {number} ({played}): {ended}; {where}"
