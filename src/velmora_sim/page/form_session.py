"""One session from the host's form: the settings file written, then read by the strategy.

The host's form stores what the user typed as a JSON object in
`APPDATA/Ambrisel/form_data.txt`; a session started with `number` = 0 reads
that file, empties it and parses it with the strategy's own
`process_velmora_data`. Here APPDATA is a folder of the run, so the strategy
takes its settings through that same route. One session plays at a time: the
settings file, the environment variable and the strategy module's bound host
are shared by every session of the process.
"""

from __future__ import annotations

import contextlib
import json
import os
import threading
from collections.abc import Callable
from dataclasses import dataclass, field
from pathlib import Path

from ..files import WriteFailed, failure_reason, remove_if_empty, write_atomically
from ..output import silent
from ..session import SessionRun, load_velmora, play
from ..settings import BadInput, Settings, form_word
from .form_reading import Reading, ladder_step_reading, wait_reading

PLAYED_STRATEGY = "Velmora"
LOG_FILE = "session_log.txt"  # in the session's folder: every line of the session


class SessionRunning(Exception):
    """A session was asked for while another one plays."""


class Refused(Exception):
    """The form asks for a session that cannot be played; the text says why."""


@dataclass
class FormSession:
    number: int
    form: dict[str, str]
    wait: Reading  # what the strategy's parser makes of the form
    ladder_step: Reading
    warnings: list[str]
    run: SessionRun
    folder: Path
    log: list[str] = field(default_factory=list)  # the strategy's lines and the table's, in order
    log_file: Path | None = None  # None: it could not be written


class _SessionLog:
    """The lines of one session in order: the table's (`say`) and the
    strategy's own printed lines (`write`, as its standard output).

    Once the server stops, the session's next line raises an interrupt in the
    session's thread, where the session ends as Ctrl-C ends one of the
    command's: the strategy lets interrupts through, and `play` keeps it."""

    def __init__(self, stopping: threading.Event):
        self.lines: list[str] = []
        self.pending = ""
        self.stopping = stopping
        self.interrupted = False

    def say(self, line: str) -> None:
        self._stop_if_asked()
        self.lines.append(line)

    def write(self, text: str) -> int:
        self._stop_if_asked()
        *complete, self.pending = (self.pending + text).split("\n")
        self.lines.extend(complete)
        return len(text)

    def flush(self) -> None:
        return None

    def close(self) -> None:
        if self.pending:
            self.lines.append(self.pending)
            self.pending = ""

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
        self._one_at_a_time = threading.Lock()
        self._stopping = threading.Event()

    def play(self, form: dict[str, str]) -> FormSession:
        if not self._one_at_a_time.acquire(blocking=False):
            raise SessionRunning("a session is running: wait until it ends, then submit again")
        try:
            return self._play(form)
        finally:
            self._one_at_a_time.release()

    def stop(self, timeout: float = 30.0) -> bool:
        """Ends the session that plays, at its next line, and waits for it.
        True when no session plays any more; none starts after this."""
        self._stopping.set()
        return self._one_at_a_time.acquire(timeout=timeout)

    def _play(self, form: dict[str, str]) -> FormSession:
        if self._stopping.is_set():
            raise Refused("the server is stopping")
        chosen = form.get("strategy", "")
        if chosen != PLAYED_STRATEGY:
            raise Refused(f"this table plays the {PLAYED_STRATEGY} strategy only (the form chose {chosen!r})")
        wait, ladder_step = load_velmora().process_velmora_data(form)
        try:
            settings = self.settings.for_form(wait, ladder_step, self.settings.seed + self.played)
            warnings = settings.check_session(form_word)  # in the words of the form, not of the options
        except BadInput as problem:
            raise Refused(str(problem)) from None
        settings = settings.as_played()
        number = self.played + 1
        session_folder = self.folder / "sessions" / f"{number:03d}-seed{settings.seed}"
        try:
            session_folder.mkdir(parents=True, exist_ok=True)  # a failed write may have left it empty
        except OSError as error:
            raise WriteFailed(session_folder, failure_reason(error)) from None
        write_atomically(self.settings_file, lambda handle: json.dump(form, handle))
        self.played = number
        log = _SessionLog(self._stopping)
        with _environment("APPDATA", str(self.appdata)), contextlib.redirect_stdout(log):
            run = play(settings, session_folder, say=log.say)
        log.close()
        log_file = self._write_log(session_folder / LOG_FILE, log.lines)
        if run.interrupted:
            remove_if_empty(session_folder)
            remove_if_empty(session_folder.parent)
            ended = f"stopped before it ended ({run.interrupted})"
        elif run.error is not None:
            ended = f"the strategy stopped with an error: {type(run.error).__name__}: {run.error}"
        else:
            ended = f"{run.outcome}, final balance {run.final_balance}"
        where = f"files in {session_folder}" if session_folder.exists() else "no files written"
        self.announce(
            f"session {number} (seed {settings.seed}, wait {wait}, ladder step {ladder_step}): {ended}; {where}"
        )
        return FormSession(
            number,
            form,
            wait_reading(form, wait),
            ladder_step_reading(form, ladder_step),
            warnings,
            run,
            session_folder,
            log.lines,
            log_file,
        )

    def _write_log(self, path: Path, lines: list[str]) -> Path | None:
        """The session's log as a file; a failure is said, the session's answer still goes out."""
        try:
            return write_atomically(path, lambda handle: handle.writelines(line + "\n" for line in lines))
        except WriteFailed as failed:
            self.announce(str(failed))
            return None
