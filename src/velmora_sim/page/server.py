"""A local server for the host page: its files, and the form's sessions.

It listens on the loopback address only, on a port the system picks, and
answers only requests addressed to that address (`guard`). GET and HEAD
serve the files of the page's folder and, under /sessions/, the files the
sessions wrote, and nothing else: a path that names anything outside them
(`..`, in any spelling the decoding turns into one) is not found. The page
is served with the server's token in its form. POST /play hands a form from
that page to the sessions; every other method is refused.
"""

from __future__ import annotations

import mimetypes
import urllib.parse
from http import HTTPStatus
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from pathlib import Path

from ..files import WriteFailed
from . import guard
from .form_session import FormSessions, Playing, Refused, SessionRunning
from .result_page import SESSIONS_PATH, refusal_page, session_page
from .served_page import settings_page

LOOPBACK = "127.0.0.1"
PLAY_PATH = "/play"
ALLOWED = "GET, HEAD, POST"
MAX_FORM_BYTES = 64 * 1024  # the form holds a few short fields


class PageServer(ThreadingHTTPServer):
    # Closing the server waits for the answers being written; the command
    # ends a session that still plays before it closes.
    daemon_threads = False

    def __init__(self, page_folder: Path, sessions: FormSessions):
        self.page_folder = Path(page_folder).resolve()
        self.sessions = sessions
        self.sessions_folder = (sessions.folder / "sessions").resolve()
        self.token = guard.new_token()
        super().__init__((LOOPBACK, 0), PageHandler)

    @property
    def port(self) -> int:
        return self.server_address[1]

    @property
    def url(self) -> str:
        return f"http://{LOOPBACK}:{self.port}/"

    def file_for(self, request_path: str) -> Path | None:
        """The served file a GET names: a file of the sessions under
        /sessions/, else a file of the page."""
        if request_path.startswith(SESSIONS_PATH):
            return file_in(self.sessions_folder, request_path[len(SESSIONS_PATH) - 1 :])
        return file_in(self.page_folder, request_path)


def file_in(folder: Path, request_path: str) -> Path | None:
    """The file of `folder` that a request path names, or None for anything
    else: a missing file, a folder, or a path that leads outside."""
    path = urllib.parse.unquote(urllib.parse.urlsplit(request_path).path, errors="strict")
    if not path.startswith("/"):
        return None
    parts = [part for part in path.split("/") if part] or ["index.html"]
    if any(part in (".", "..") or "\\" in part or "\0" in part for part in parts):
        return None
    candidate = folder.joinpath(*parts).resolve()  # a link that leads out is caught here
    if not candidate.is_relative_to(folder) or not candidate.is_file():
        return None
    return candidate


def _content_type(path: Path) -> str:
    kind = mimetypes.guess_type(path.name)[0] or "application/octet-stream"
    return f"{kind}; charset=utf-8" if kind.startswith("text/") else kind


class PageHandler(BaseHTTPRequestHandler):
    server: PageServer
    server_version = "velmora-page"
    timeout = 2  # seconds a client on this machine may take to send its request: closing waits no longer

    def parse_request(self) -> bool:
        # Every method passes here first: a request for another name is
        # answered with a refusal and nothing else.
        if not super().parse_request():
            return False
        refused = guard.host_refusal(self.headers, self.server.port)
        if refused is not None:
            self._refuse(refused, with_body=self.command != "HEAD")
            return False
        return True

    def do_GET(self) -> None:
        self._send_file(with_body=True)

    def do_HEAD(self) -> None:
        self._send_file(with_body=False)

    def do_POST(self) -> None:
        if urllib.parse.urlsplit(self.path).path != PLAY_PATH:
            self._answer(HTTPStatus.NOT_FOUND, refusal_page(f"nothing takes a form at {self.path}"))
            return
        refusal = guard.post_refusal(self.headers, self.server.port)
        if refusal is not None:
            self._refuse(refusal)
            return
        form = self._read_form()
        if form is None:
            return
        refusal = guard.token_refusal(form, self.server.token)
        if refusal is not None:
            self._refuse(refusal)
            return
        del form[guard.TOKEN_FIELD]  # the server's, not one of the host's fields
        try:
            session = self.server.sessions.play(form)
        except SessionRunning as busy:
            self._answer_with_playing(busy.playing, form)
        except Refused as refused:
            self._answer(HTTPStatus.BAD_REQUEST, refusal_page(str(refused), form))
        except WriteFailed as failed:
            self._answer(HTTPStatus.INTERNAL_SERVER_ERROR, refusal_page(str(failed), form))
        else:
            self._answer(HTTPStatus.OK, session_page(session))

    def _answer_with_playing(self, playing: Playing, form: dict[str, str]) -> None:
        """A form sent while a session plays is not played: it waits for that
        session and gets its answer. A browser that sends its form again
        leaves the first answer unread, so this is the answer that reaches
        the player."""
        try:
            session = playing.answer()
        except WriteFailed as failed:
            self._answer(HTTPStatus.INTERNAL_SERVER_ERROR, refusal_page(str(failed), form))
        else:
            self._answer(HTTPStatus.CONFLICT, session_page(session, sent=form))

    def __getattr__(self, name: str):
        # The server looks a request's method up as do_<METHOD>: any other
        # method than the three above gets one answer.
        if name.startswith("do_"):
            return self._refuse_method
        raise AttributeError(name)

    def _refuse(self, reason: str, with_body: bool = True) -> None:
        if self.command == "POST":
            self._discard_form()  # unread, it could make the connection's end lose the answer
        self.close_connection = True
        self._answer(HTTPStatus.FORBIDDEN, refusal_page(reason), with_body=with_body, reason=reason)

    def _refuse_method(self) -> None:
        self._answer(HTTPStatus.METHOD_NOT_ALLOWED, refusal_page(f"{self.command} is not served here"), ALLOWED)

    def _form_length(self) -> int:
        """The form's announced length, or -1 when it is missing or too long."""
        try:
            length = int(self.headers.get("Content-Length", ""))
        except ValueError:
            return -1
        return length if 0 <= length <= MAX_FORM_BYTES else -1

    def _discard_form(self) -> None:
        length = self._form_length()
        if length > 0:
            try:
                self.rfile.read(length)
            except OSError:  # TimeoutError included: the client sent less than it announced
                pass

    def _read_form(self) -> dict[str, str] | None:
        length = self._form_length()
        if length < 0:
            self._answer(HTTPStatus.BAD_REQUEST, refusal_page("the form must come with its length, at most 64 KiB"))
            return None
        body = self.rfile.read(length)
        try:
            pairs = urllib.parse.parse_qsl(body.decode("utf-8"), keep_blank_values=True, errors="strict")
        except (UnicodeDecodeError, ValueError):
            self._answer(HTTPStatus.BAD_REQUEST, refusal_page("the form is not readable text"))
            return None
        return dict(pairs)

    def _send_file(self, with_body: bool) -> None:
        try:
            path = self.server.file_for(self.path)
        except UnicodeDecodeError:
            path = None
        if path is None:
            self._answer(
                HTTPStatus.NOT_FOUND, refusal_page(f"{self.path} is not a file of this page"), with_body=with_body
            )
            return
        content = path.read_bytes()
        if path == self.server.page_folder / "index.html":
            content = settings_page(content, self.server.token, playing=self.server.sessions.busy)
        self._send(HTTPStatus.OK, content, _content_type(path), with_body=with_body)

    def _answer(self, status: HTTPStatus, page: str, allow: str | None = None, with_body: bool = True, reason=None):
        self._send(status, page.encode("utf-8"), "text/html; charset=utf-8", allow, with_body, reason)

    def _send(self, status, body: bytes, content_type: str, allow=None, with_body: bool = True, reason=None) -> None:
        self.send_response(status, reason)  # a refusal's reason also stands in the status line
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Cache-Control", "no-store")
        self.send_header("X-Content-Type-Options", "nosniff")
        if allow is not None:
            self.send_header("Allow", allow)
        try:
            self.end_headers()
            if with_body:
                self.wfile.write(body)
        except ConnectionError:  # the browser left before the answer (a long session, a closed tab)
            self.close_connection = True

    def log_message(self, format: str, *args) -> None:
        # Requests are not logged: the command prints each session it plays.
        return None
