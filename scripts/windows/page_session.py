"""A short page session on Windows, its output redirected to a file: serves
the page (`velmora-play page`), sends its form once as the page does, checks
the answer, then ends the server (there is no Ctrl-C to send under Wine, so
it is terminated; the session's files are written by then).

    python.exe page_session.py LOG OUT

Exit status 0 when the answer named the ladder step the form sent.
"""

import re
import subprocess
import sys
import time
import urllib.parse
import urllib.request

ADDRESS = re.compile(r"http://127\.0\.0\.1:\d+/")
TOKEN = re.compile(r'<input type="hidden" name="page_token" value="([^"]+)">')
FORM = {"strategy": "Velmora", "velmora_inc": "0.5", "wait": "0"}


def address(log: str, server: subprocess.Popen) -> str:
    deadline = time.monotonic() + 120
    while time.monotonic() < deadline and server.poll() is None:
        with open(log, encoding="utf-8", errors="replace") as text:
            if found := ADDRESS.search(text.read()):
                return found.group(0)
        time.sleep(0.2)
    raise SystemExit(f"the page server printed no address (exit {server.poll()})")


def submit(url: str) -> str:
    with urllib.request.urlopen(url, timeout=60) as page:
        token = TOKEN.search(page.read().decode("utf-8")).group(1)
    body = urllib.parse.urlencode({**FORM, "page_token": token}).encode()
    headers = {"Origin": url.rstrip("/"), "Content-Type": "application/x-www-form-urlencoded"}
    with urllib.request.urlopen(urllib.request.Request(url + "play", data=body, headers=headers), timeout=300) as a:
        return a.read().decode("utf-8")


def main() -> int:
    log, out = sys.argv[1:]
    with open(log, "wb") as handle:
        command = [sys.executable, "-m", "velmora_sim", "page", "--seed", "1", "--out", out]
        server = subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=handle, stderr=handle)
    try:
        answer = submit(address(log, server))
    finally:
        server.terminate()
        server.wait(timeout=60)
    return 0 if '<td id="used_ladder_step">0.5</td>' in answer else 1


if __name__ == "__main__":
    sys.exit(main())
