"""What the page's server refuses: requests that are not for its own address
or not from its own page, paths outside the page's and the sessions' folders,
other methods, forms that make no playable session, and a second session
while one plays. No refusal writes the settings file or plays anything."""

import html
import http.client
import json
import re
import socket
import threading
import urllib.parse
from pathlib import Path

import pytest
from helpers.page_client import TOKEN_FIELD, own_headers, page_token

from velmora_sim.files import WriteFailed
from velmora_sim.page import form_session

SECRET = "a file beside the page, never served"
PAGE_FILE = "/index.html"
VELMORA_FORM = {"strategy": "Velmora", "velmora_inc": "0.5", "wait": "0"}


def request(served, method, path, body=None, headers=None, with_reason=False):
    address = urllib.parse.urlsplit(served.url)
    connection = http.client.HTTPConnection(address.hostname, address.port, timeout=60)
    try:
        connection.request(method, path, body=body, headers=headers or {})
        response = connection.getresponse()
        answer = response.status, dict(response.getheaders()), response.read().decode("utf-8")
        return (*answer, response.reason) if with_reason else answer
    finally:
        connection.close()


def own_form(served, form):
    """The form's text with the page's token, as the page sends it."""
    return urllib.parse.urlencode({**form, "page_token": page_token(served.url)})


def post_form(served, form, path="/play"):
    return request(served, "POST", path, own_form(served, form), own_headers(served.url))


def nothing_played(served):
    return not served.settings_file.exists() and not (served.folder / "sessions").exists()


@pytest.fixture
def guarded(served):
    """The served page with a file beside its folder and a link to it inside."""
    secret = served.folder / "secret.txt"
    secret.write_text(SECRET)
    (served.page / "link.txt").symlink_to(secret)
    return served


@pytest.mark.parametrize(
    "path",
    [
        "/../secret.txt",
        "/%2e%2e/secret.txt",
        "/%2E%2E%2Fsecret.txt",
        "/..%2fsecret.txt",
        "/index.html/../../secret.txt",
        "/%252e%252e/secret.txt",
        "/..\\secret.txt",
        "/%5c..%5csecret.txt",
        "http://127.0.0.1/../secret.txt",
        "/link.txt",
        "/nothing-here.html",
        "/%00index.html",
        "/%ff",
        "index.html",
        "/sessions/../secret.txt",
        "/sessions/%2e%2e/secret.txt",
        "/sessions/..%2fappdata/Ambrisel/form_data.txt",
        "/sessions/",
    ],
)
@pytest.mark.parametrize("method", ["GET", "HEAD"])
def test_paths_outside_the_page_are_not_found(guarded, method, path):
    own_host = urllib.parse.urlsplit(guarded.url).netloc  # an absolute path would name another
    status, _, body = request(guarded, method, path, headers={"Host": own_host})
    assert status == 404 and SECRET not in body


@pytest.mark.parametrize(
    "path, content_type, text",
    [
        ("/", "text/html; charset=utf-8", '<option value="Velmora">Velmora</option>'),
        ("/scripts.js?fresh=1", "text/javascript; charset=utf-8", "toggleVelmoraOptions();"),
        ("//style.css", "text/css; charset=utf-8", ".hidden"),
    ],
)
def test_the_pages_own_files_are_served(guarded, path, content_type, text):
    status, headers, body = request(guarded, "GET", path)
    assert (status, headers["Content-Type"]) == (200, content_type) and text in body


@pytest.mark.parametrize("method", ["PUT", "DELETE", "PATCH", "OPTIONS", "TRACE", "BREW"])
def test_other_methods_are_refused(served, method):
    status, headers, _ = request(served, method, PAGE_FILE, body="strategy=Velmora")
    assert (status, headers["Allow"]) == (405, "GET, HEAD, POST")
    assert nothing_played(served)


@pytest.mark.parametrize(
    "form, headers, status, says",
    [
        pytest.param(
            {"strategy": "Trevali", "velmora_inc": "2"},
            None,
            400,
            "this table plays the Velmora strategy only (the form chose &#x27;Trevali&#x27;)",
            id="other-strategy",
        ),
        # a form's settings that no session plays (each value: test_session_settings)
        pytest.param(
            {**VELMORA_FORM, "wait": "25"}, None, 400, "wait 25: a run of 25 spins outside", id="endless-wait"
        ),
        pytest.param(VELMORA_FORM, {"Content-Length": "100000"}, 400, "at most 64 KiB", id="too-long"),
        pytest.param("strategy=Velmora&velmora_inc=%ff", None, 400, "not readable text", id="not-utf8"),
    ],
)
def test_forms_that_make_no_playable_session_are_refused(served, form, headers, status, says):
    token = "page_token=" + page_token(served.url)
    body = f"{form}&{token}" if isinstance(form, str) else own_form(served, form)
    answer = request(served, "POST", "/play", body, {**own_headers(served.url), **(headers or {})})
    assert answer[0] == status and says in answer[2]
    assert nothing_played(served)


def test_a_form_without_its_length_or_posted_elsewhere_is_refused(served):
    address = urllib.parse.urlsplit(served.url)
    connection = http.client.HTTPConnection(address.hostname, address.port, timeout=60)
    connection.putrequest("POST", "/play")
    for name, value in own_headers(served.url).items():
        connection.putheader(name, value)
    connection.endheaders()
    assert connection.getresponse().status == 400
    connection.close()
    assert post_form(served, VELMORA_FORM, path=PAGE_FILE)[0] == 404
    assert nothing_played(served)


@pytest.mark.parametrize(
    "ending, first_status, second_status, says",
    [
        pytest.param(None, 200, 409, "Step3 loss: ladder 2.0 → 2.5 (+0.5)", id="answered"),
        pytest.param(
            WriteFailed(Path("balance_chart.png"), "No space left on device"),
            500,
            500,
            "cannot write balance_chart.png: No space left on device",
            id="failed",
        ),
    ],
)
def test_a_form_sent_while_a_session_plays_gets_that_sessions_answer(
    served, monkeypatch, ending, first_status, second_status, says
):
    """The second form is not played and writes nothing: it waits for the
    session that plays and gets its answer, whatever that is; the way back
    keeps the second form."""
    playing, may_finish, waiting = threading.Event(), threading.Event(), threading.Event()
    real_play, real_answer = form_session.play, form_session.Playing.answer

    def held_play(*args, **kwargs):
        playing.set()
        assert may_finish.wait(60)
        if ending is not None:
            raise ending
        return real_play(*args, **kwargs)

    def watched_answer(self):
        waiting.set()
        return real_answer(self)

    monkeypatch.setattr(form_session, "play", held_play)
    monkeypatch.setattr(form_session.Playing, "answer", watched_answer)
    answers = {}
    forms = {"first": VELMORA_FORM, "second": {**VELMORA_FORM, "velmora_inc": "3"}}

    def send(name):
        answers[name] = post_form(served, forms[name])

    first = threading.Thread(target=send, args=("first",))
    first.start()
    assert playing.wait(60)
    second = threading.Thread(target=send, args=("second",))
    second.start()
    assert waiting.wait(60)
    assert second.is_alive() and json.loads(served.settings_file.read_text()) == VELMORA_FORM
    may_finish.set()
    first.join(60)
    second.join(60)

    (status, _, body), (second_status_got, _, second_body) = answers["first"], answers["second"]
    assert (status, second_status_got) == (first_status, second_status)
    assert says in html.unescape(body) and says in html.unescape(second_body) and "(+3" not in second_body
    back = re.search(r'<a id="back" href="([^"]+)">', second_body).group(1)
    assert urllib.parse.parse_qs(urllib.parse.urlsplit(html.unescape(back)).query)["velmora_inc"] == ["3"]
    assert served.sessions.played == 1
    assert [session.name for session in (served.folder / "sessions").iterdir()] == ["001-seed1"]


def outward_address():
    """This machine's address on its route outward (no packet is sent), or None."""
    with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as probe:
        try:
            probe.connect(("192.0.2.1", 9))  # a documentation address: only the route is looked up
        except OSError:
            return None
        address = probe.getsockname()[0]
    return None if address.startswith("127.") else address


def test_the_server_listens_on_the_loopback_address_only(served):
    address = outward_address()
    if address is None:
        pytest.skip("this machine has no address besides the loopback one")
    port = urllib.parse.urlsplit(served.url).port
    with pytest.raises(ConnectionRefusedError):
        socket.create_connection((address, port), timeout=10).close()
    socket.create_connection(("127.0.0.1", port), timeout=10).close()


def test_a_settings_file_that_cannot_be_written_is_named_and_nothing_plays(served):
    (served.folder / "appdata").write_text("a file where the folder goes")
    status, _, body = post_form(served, VELMORA_FORM)
    assert status == 500 and f"cannot write {served.settings_file}: Not a directory" in body
    assert not list((served.folder / "sessions").rglob("*.csv"))
    (served.folder / "appdata").unlink()
    assert post_form(served, VELMORA_FORM)[0] == 200  # once the folder can be made, the session plays


FOREIGN_ORIGIN = "refused: a session starts only from this server's own page (the request comes from another origin)"
NO_ORIGIN = "refused: a session starts only from this server's own page (the request names no origin)"
NOT_THE_FORM = "refused: the form must come as application/x-www-form-urlencoded"
NO_TOKEN = "refused: the form does not carry this page's token (reload the page, then submit again)"


def foreign_host(port):
    return f"refused: this server answers only at 127.0.0.1:{port} or localhost:{port}"


@pytest.mark.parametrize(
    "method, path, change, reason",
    [
        pytest.param("POST", "/play", {"Origin": "https://evil.example"}, FOREIGN_ORIGIN, id="foreign-origin"),
        pytest.param("POST", "/play", {"Origin": "null"}, FOREIGN_ORIGIN, id="origin-null"),
        pytest.param("POST", "/play", {"Origin": "http://127.0.0.1:1"}, FOREIGN_ORIGIN, id="other-local-port"),
        pytest.param("POST", "/play", {"Origin": None}, NO_ORIGIN, id="no-origin"),
        pytest.param("POST", "/play", {"Host": "attacker.example"}, foreign_host, id="foreign-host"),
        pytest.param("POST", "/play", {"Host": "attacker.example:{port}"}, foreign_host, id="rebound-name"),
        pytest.param("POST", "/play", {"Content-Type": "text/plain"}, NOT_THE_FORM, id="text-plain"),
        pytest.param("POST", "/play", {"Content-Type": "multipart/form-data"}, NOT_THE_FORM, id="multipart"),
        pytest.param("POST", "/play", {"page_token": None}, NO_TOKEN, id="no-token"),
        pytest.param("POST", "/play", {"page_token": "guessed"}, NO_TOKEN, id="wrong-token"),
        pytest.param("POST", "/play", {"page_token": "é"}, NO_TOKEN, id="non-ascii-token"),
        pytest.param("GET", "/", {"Host": "attacker.example:{port}"}, foreign_host, id="get-rebound-name"),
        pytest.param("GET", "/", {"Host": "127.0.0.1"}, foreign_host, id="get-without-port"),
        pytest.param("HEAD", "/", {"Host": "localhost:1"}, foreign_host, id="head-other-port"),
        pytest.param("PUT", "/", {"Host": "attacker.example"}, foreign_host, id="put-foreign-host"),
    ],
)
def test_requests_not_from_the_page_itself_are_refused(served, method, path, change, reason):
    """Each case differs from the page's own request by one header or field."""
    port = urllib.parse.urlsplit(served.url).port
    token = page_token(served.url)
    headers = {**own_headers(served.url), "Host": f"127.0.0.1:{port}"}
    form = {**VELMORA_FORM, "page_token": token}
    for name, value in change.items():
        place = form if name == "page_token" else headers
        place.pop(name)
        if value is not None:
            place[name] = value.format(port=port)
    body = urllib.parse.urlencode(form) if method == "POST" else None
    status, _, text, status_reason = request(served, method, path, body, headers, with_reason=True)
    said = reason(port) if callable(reason) else reason
    assert (status, status_reason) == (403, said)
    assert method == "HEAD" or f'<p class="refused">{html.escape(said)}</p>' in text
    assert token not in text and "strategy_form" not in text
    assert nothing_played(served)


@pytest.mark.parametrize("host", ["127.0.0.1", "localhost", "LOCALHOST"])
def test_the_page_itself_is_served_and_plays_by_either_name(served, serve, host):
    port = urllib.parse.urlsplit(served.url).port
    url = f"http://{host}:{port}/"
    status, _, page = request(served, "GET", "/", headers={"Host": f"{host}:{port}"})
    (token,) = TOKEN_FIELD.findall(page)
    assert status == 200 and token != page_token(serve().url)  # a token of its own for every server
    headers = {**own_headers(url), "Host": f"{host}:{port}"}
    body = urllib.parse.urlencode({**VELMORA_FORM, "page_token": token})
    status, _, answer = request(served, "POST", "/play", body, headers)
    assert status == 200 and '<span id="outcome">Table Limit</span>' in answer
    assert served.settings_file.stat().st_size == 0  # the session read it
    assert served.sessions.played == 1


def test_a_long_log_shows_its_ends_and_links_the_whole_log(served, monkeypatch):
    monkeypatch.setattr(form_session, "LOG_HEAD", 3)
    monkeypatch.setattr(form_session, "LOG_TAIL", 2)
    status, _, answer = post_form(served, VELMORA_FORM)
    assert status == 200
    (link,) = re.findall(r'<a id="log_file" href="([^"]+)">session_log.txt</a>', answer)
    assert link == "/sessions/001-seed1/session_log.txt"
    status, headers, whole = request(served, "GET", link)
    assert (status, headers["Content-Type"]) == (200, "text/plain; charset=utf-8")
    lines = whole.splitlines()
    assert lines == served.sessions.folder.joinpath("sessions", "001-seed1", "session_log.txt").read_text().splitlines()
    (shown,) = re.findall(r'<pre id="session_log">(.*?)</pre>', answer, re.DOTALL)
    left_out = len(lines) - 5
    assert html.unescape(shown).splitlines() == [*lines[:3], f"… {left_out:,} lines left out …", *lines[-2:]]
    assert f"{len(lines):,} lines: the first 3 and the last 2; the whole log is in" in answer
