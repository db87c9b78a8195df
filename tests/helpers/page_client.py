"""A form sent as the served page itself sends it: to the server's own
address, from its own origin, with the token the server wrote into the page."""

from __future__ import annotations

import re
import urllib.parse
import urllib.request

TOKEN_FIELD = re.compile(r'<input type="hidden" name="page_token" value="([^"]+)">')
FORM_ENCODING = "application/x-www-form-urlencoded"


def origin_of(url: str) -> str:
    parts = urllib.parse.urlsplit(url)
    return f"{parts.scheme}://{parts.netloc}"


def page_token(url: str) -> str:
    """The token in the form of the page served at `url`."""
    with urllib.request.urlopen(url, timeout=60) as page:
        return TOKEN_FIELD.search(page.read().decode("utf-8")).group(1)


def own_headers(url: str) -> dict[str, str]:
    return {"Origin": origin_of(url), "Content-Type": FORM_ENCODING}


def submit(url: str, form: dict[str, str], timeout: float | None = 60) -> bytes:
    """POSTs `form` to the page's /play as its own form does; the answer's body."""
    body = urllib.parse.urlencode({**form, "page_token": page_token(url)}).encode()
    request = urllib.request.Request(url + "play", data=body, headers=own_headers(url))
    with urllib.request.urlopen(request, timeout=timeout) as answer:
        return answer.read()
