"""Which requests the page's server answers: those of its own page only.

A web page open in the same browser can send requests to any local port: a
form that submits itself to /play, or a name of its own that resolves to
127.0.0.1 (DNS rebinding). So the server answers only requests addressed to
it by the address it printed (`Host`), and plays a session only for a form
posted by its own page: that page's `Origin`, the form's own encoding, and
the random token that the server wrote into the page it served. Another
site cannot read the page, so it cannot know the token.
"""

from __future__ import annotations

import re
import secrets
from email.message import Message

TOKEN_FIELD = "page_token"
FORM_ENCODING = "application/x-www-form-urlencoded"
LOOPBACK_NAMES = ("127.0.0.1", "localhost")  # the names a browser on this machine reaches the server by

_FORM_TAG = re.compile(rb'<form\b[^>]*\bid="strategy_form"[^>]*>')


def new_token() -> str:
    return secrets.token_urlsafe(32)


def own_hosts(port: int) -> frozenset[str]:
    return frozenset(f"{name}:{port}" for name in LOOPBACK_NAMES)


def own_origins(port: int) -> frozenset[str]:
    return frozenset(f"http://{host}" for host in own_hosts(port))


def host_refusal(headers: Message, port: int) -> str | None:
    """Why a request is not for this server, or None when it is."""
    host = headers.get("Host")
    if host is None or host.strip().lower() not in own_hosts(port):
        return f"refused: this server answers only at 127.0.0.1:{port} or localhost:{port}"
    return None


def post_refusal(headers: Message, port: int) -> str | None:
    """Why a form does not come from this server's own page, as far as its
    headers tell, or None."""
    origin = headers.get("Origin")
    if origin is None:
        return "refused: a session starts only from this server's own page (the request names no origin)"
    if origin.strip().lower() not in own_origins(port):
        return "refused: a session starts only from this server's own page (the request comes from another origin)"
    encoding = (headers.get("Content-Type") or "").split(";")[0].strip().lower()
    if encoding != FORM_ENCODING:
        return f"refused: the form must come as {FORM_ENCODING}"
    return None


def token_refusal(form: dict[str, str], token: str) -> str | None:
    """Why a form lacks the page's token, or None when it carries it."""
    sent = form.get(TOKEN_FIELD, "").encode("utf-8")
    if not secrets.compare_digest(sent, token.encode("ascii")):
        return "refused: the form does not carry this page's token (reload the page, then submit again)"
    return None


def with_token(page: bytes, token: str) -> bytes:
    """The host page with the token as a hidden field of the strategy form,
    right after the form's opening tag (the page is otherwise unchanged)."""
    field = f'<input type="hidden" name="{TOKEN_FIELD}" value="{token}">'.encode("ascii")
    return _FORM_TAG.sub(lambda tag: tag.group(0) + field, page, count=1)
