"""What the page's server refuses: paths outside the page's folder, other
methods, forms that make no playable session, and a second session while
one plays. No refusal writes the settings file or plays anything."""

import http.client
import json
import socket
import threading
import urllib.parse

import pytest

from velmora_sim.page import form_session

SECRET = "a file beside the page, never served"
PAGE_FILE = "/index.html"
VELMORA_FORM = {"strategy": "Velmora", "velmora_inc": "0.5", "wait": "0"}


def request(served, method, path, body=None, headers=None):
    address = urllib.parse.urlsplit(served.url)
    connection = http.client.HTTPConnection(address.hostname, address.port, timeout=60)
    try:
        connection.request(method, path, body=body, headers=headers or {})
        response = connection.getresponse()
        return response.status, dict(response.getheaders()), response.read().decode("utf-8")
    finally:
        connection.close()


def post_form(served, form, path="/play"):
    body = urllib.parse.urlencode(form)
    return request(served, "POST", path, body, {"Content-Type": "application/x-www-form-urlencoded"})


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
    ],
)
@pytest.mark.parametrize("method", ["GET", "HEAD"])
def test_paths_outside_the_page_are_not_found(guarded, method, path):
    status, _, body = request(guarded, method, path)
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
        pytest.param(
            {**VELMORA_FORM, "wait": "25"}, None, 400, "wait 25: a run of 25 spins outside", id="endless-wait"
        ),
        pytest.param(
            {**VELMORA_FORM, "velmora_inc": "inf"}, None, 400, "a ladder step of inf cannot be staked", id="inf"
        ),
        pytest.param(
            {**VELMORA_FORM, "velmora_inc": "1e-300"},
            None,
            400,
            "ladder step 1e-300 is too small to move the ladder",
            id="ladder-stuck",
        ),
        pytest.param(VELMORA_FORM, {"Content-Length": "100000"}, 400, "at most 64 KiB", id="too-long"),
        pytest.param("strategy=Velmora&velmora_inc=%ff", None, 400, "not readable text", id="not-utf8"),
    ],
)
def test_forms_that_make_no_playable_session_are_refused(served, form, headers, status, says):
    body = form if isinstance(form, str) else urllib.parse.urlencode(form)
    answer = request(served, "POST", "/play", body, headers)
    assert answer[0] == status and says in answer[2]
    assert nothing_played(served)


def test_a_form_without_its_length_or_posted_elsewhere_is_refused(served):
    address = urllib.parse.urlsplit(served.url)
    connection = http.client.HTTPConnection(address.hostname, address.port, timeout=60)
    connection.putrequest("POST", "/play")
    connection.endheaders()
    assert connection.getresponse().status == 400
    connection.close()
    assert post_form(served, VELMORA_FORM, path=PAGE_FILE)[0] == 404
    assert nothing_played(served)


def test_a_second_session_while_one_plays_is_refused(served, monkeypatch):
    playing, may_finish = threading.Event(), threading.Event()
    real_play = form_session.play

    def held_play(*args, **kwargs):
        playing.set()
        assert may_finish.wait(60)
        return real_play(*args, **kwargs)

    monkeypatch.setattr(form_session, "play", held_play)
    first = []
    submit = threading.Thread(target=lambda: first.append(post_form(served, VELMORA_FORM)))
    submit.start()
    assert playing.wait(60)
    status, _, body = post_form(served, {**VELMORA_FORM, "velmora_inc": "3"})
    assert status == 409 and "a session is running: wait until it ends, then submit again" in body
    assert json.loads(served.settings_file.read_text()) == VELMORA_FORM  # not overwritten by the refused form
    may_finish.set()
    submit.join(60)
    status, _, body = first[0]
    assert status == 200 and "Step3 loss: ladder 2.0 → 2.5 (+0.5)" in body and "(+3" not in body
    assert served.sessions.played == 1 and served.settings_file.stat().st_size == 0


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
