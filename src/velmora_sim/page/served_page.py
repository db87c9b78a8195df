"""What the server adds to the host's settings page when it serves it: its
token in the form (`guard`), and a style and a script of its own.

The script sends the form once (the button is disabled, and the page says
that a session is playing, until the answer comes), says so too when the
page is opened while a session plays, and types the fields in again from
the page's address, where an answer's way back puts them. The
style is the answers' too. Both go into the page itself, so the host's own
files stay as the installer left them.
"""

from __future__ import annotations

from pathlib import Path

from . import guard

_HERE = Path(__file__).resolve().parent
STYLE = (_HERE / "served.css").read_text(encoding="utf-8")
SCRIPT = (_HERE / "served.js").read_text(encoding="utf-8")


PLAYING = b'<meta name="session" content="playing">\n'  # the script says so on the page


def settings_page(page: bytes, token: str, playing: bool = False) -> bytes:
    """The host's settings page as the server serves it; `playing`: a
    session plays as it goes out (opened in another tab, or again while a
    long session plays)."""
    page = guard.with_token(page, token)
    head = (PLAYING if playing else b"") + b"<style>\n" + STYLE.encode("utf-8") + b"</style>\n"
    page = page.replace(b"</head>", head + b"</head>", 1)
    return page.replace(b"</body>", b"<script>\n" + SCRIPT.encode("utf-8") + b"</script>\n</body>", 1)
