"""The installed page in a real browser, as a person uses it: the strategy's
option and labelled field, the host's own fields beside them, a session
played from the form through the host's settings file, and another page that
submits itself to the server and plays nothing."""

import csv
import functools
import http.server
import json
import os
import re
import threading
import types

import pytest
from helpers.page_client import page_token, submit

if not os.environ.get("CI"):  # in CI a missing driver library fails the run
    pytest.importorskip("selenium", reason="selenium is not installed (pip install '.[test]')")
from helpers.page_in_browser import (  # noqa: E402
    DevTools,
    check_strategy_choice,
    choose,
    element,
    open_page,
    script_errors,
)
from selenium.webdriver.common.by import By  # noqa: E402
from selenium.webdriver.support.ui import Select, WebDriverWait  # noqa: E402

from velmora_sim.page import form_session  # noqa: E402
from velmora_sim.page.form_reading import LADDER_STEP_WORDS  # noqa: E402

VELMORA_FORM = {"strategy": "Velmora", "velmora_inc": "0.5", "wait": "0"}
LADDER_MOVE = re.compile(r"\[VL\] Step3 loss: ladder (\S+) → (\S+) \(\+(\S+)\)")


@pytest.mark.parametrize("installs", [1, 2], ids=["installed-once", "installed-twice"])
def test_the_installed_page_offers_velmora_and_keeps_the_hosts_own_fields(browser, serve, tmp_path, installs):
    check_strategy_choice(browser, serve(installs).url, tmp_path)


@pytest.mark.parametrize(
    "typed, used, reason",
    [("0.5", 0.5, ""), ("abc", 1.0, "not a number: the strategy's fallback 1.0")],
    ids=["ladder-step-0.5", "unreadable-falls-back"],
)
def test_submitting_the_form_plays_a_session_through_the_settings_file(browser, served, tmp_path, typed, used, reason):
    open_page(browser, served.url)
    choose(browser, "Velmora")
    field = element(browser, "velmora_inc")
    assert field.get_attribute("placeholder").startswith(LADDER_STEP_WORDS)  # the answer's words are the form's
    field.send_keys(typed)
    element(browser, "start_session").click()
    WebDriverWait(browser, 60).until(lambda b: b.find_elements(By.ID, "outcome"))
    browser.save_screenshot(tmp_path / "session-played.png")

    assert element(browser, "ladder_step_words").text == f"“{LADDER_STEP_WORDS}”"

    assert element(browser, "typed_ladder_step").text == typed
    assert element(browser, "used_ladder_step").text == str(used)
    assert element(browser, "ladder_step_reason").text == reason
    assert element(browser, "used_wait").text == "0"
    moves = [match.groups() for match in LADDER_MOVE.finditer(element(browser, "session_log").text)]
    assert len(moves) >= 2  # the seed's session loses twice in a row at Step 3
    assert all(float(after) - float(before) == used and step == str(used) for before, after, step in moves)
    assert moves[0][:2] == ("2.0", str(2.0 + used)) and moves[1][:2] == (str(2.0 + used), str(2.0 + 2 * used))

    assert served.settings_file.stat().st_size == 0  # the session consumed it
    (row,) = csv.DictReader((served.folder / "sessions" / "001-seed1" / "sessions.csv").open())
    assert element(browser, "outcome").text == row["outcome"]
    assert element(browser, "final_balance").text == f"{float(row['final_balance']):.2f} EUR"
    assert element(browser, "initial_balance").text == "500.00 EUR"
    assert element(browser, "base_unit").text == "1.00 EUR"
    assert row["ladder_step"] == str(used)
    assert "Outcome:" in element(browser, "report").text
    assert browser.execute_script("return arguments[0].naturalWidth", element(browser, "balance_chart")) > 0
    assert script_errors(browser) == []


FOREIGN_PAGE = """<!DOCTYPE html>
<html><body>
<form id="foreign" method="post" action="{action}">
    <input type="hidden" name="strategy" value="Velmora">
    <input type="hidden" name="velmora_inc" value="2">
    <input type="hidden" name="page_token" value="{token}">
</form>
<script>document.getElementById('foreign').submit();</script>
</body></html>
"""
FOREIGN_ORIGIN = "refused: a session starts only from this server's own page (the request comes from another origin)"


@pytest.fixture
def other_origin(tmp_path):
    """A second local server, another origin on this machine, serving `tmp_path/foreign`."""
    folder = tmp_path / "foreign"
    folder.mkdir()
    handler = functools.partial(http.server.SimpleHTTPRequestHandler, directory=folder)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    threading.Thread(target=server.serve_forever, args=(0.05,), daemon=True).start()
    yield folder, f"http://127.0.0.1:{server.server_address[1]}/"
    server.shutdown()
    server.server_close()


@pytest.mark.parametrize("where", ["file-page", "other-local-origin"])
def test_a_foreign_page_that_submits_itself_plays_nothing(browser, served, other_origin, where):
    """Even a page that holds the token (it cannot read it; here it is given
    it) is refused for its origin: Chromium sends "null" for a file."""
    folder, other_url = other_origin
    page = folder / "submit.html"
    page.write_text(FOREIGN_PAGE.format(action=served.url + "play", token=page_token(served.url)))
    open_page(browser, page.as_uri() if where == "file-page" else other_url + "submit.html")
    WebDriverWait(browser, 30).until(lambda b: b.current_url == served.url + "play")
    WebDriverWait(browser, 30).until(lambda b: b.find_elements(By.CLASS_NAME, "refused"))
    assert browser.find_element(By.CLASS_NAME, "refused").text == FOREIGN_ORIGIN
    assert not served.settings_file.exists() and not (served.folder / "sessions").exists()


@pytest.fixture
def held(monkeypatch):
    """Sessions that wait for `held.release` before they play; `held.playing`
    is set once one is held, `held.waiting` once a second form waits for it."""
    real_play, real_answer = form_session.play, form_session.Playing.answer
    events = types.SimpleNamespace(playing=threading.Event(), release=threading.Event(), waiting=threading.Event())

    def held_play(*args, **kwargs):
        events.playing.set()
        assert events.release.wait(60)
        return real_play(*args, **kwargs)

    def watched_answer(self):
        events.waiting.set()
        return real_answer(self)

    monkeypatch.setattr(form_session, "play", held_play)
    monkeypatch.setattr(form_session.Playing, "answer", watched_answer)
    yield events
    events.release.set()


def start_velmora_session(browser, url, ladder_step="0.5"):
    open_page(browser, url)
    choose(browser, "Velmora")
    element(browser, "velmora_inc").send_keys(ladder_step)


def wait_for_answer(browser):
    WebDriverWait(browser, 60).until(lambda b: b.find_elements(By.ID, "outcome"))


PLAYING = """(function () {
    var button = document.getElementById('start_session'), status = document.getElementById('session_status');
    return {disabled: button.disabled, shown: !status.hidden && status.offsetHeight > 0, says: status.textContent};
})()"""


def test_two_clicks_play_one_session_and_the_page_says_it_plays(browser, served, held, tmp_path):
    start_velmora_session(browser, served.url)
    with DevTools(browser) as page:
        page.call("Runtime.enable")  # the page's logged lines come to us, as it cannot be asked while it loads
        # the second click comes 150 ms after the first, as a person's double click on a slow page
        page.evaluate(
            "var button = document.getElementById('start_session'); button.click();"
            f"setTimeout(function () {{ button.click(); console.log(JSON.stringify({PLAYING})); }}, 150);"
        )
        assert held.playing.wait(60)
        says = "A session is playing: its answer appears here when it ends."
        assert json.loads(page.logged(10)) == {"disabled": True, "shown": True, "says": says}
        page.screenshot(tmp_path / "session-playing.png")
    held.release.set()
    wait_for_answer(browser)
    assert element(browser, "outcome").text and not browser.find_elements(By.ID, "not_played")
    assert served.sessions.played == 1 and not held.waiting.is_set()
    assert script_errors(browser) == []

    browser.back()  # the settings page again, from the browser's history: it may be sent again
    WebDriverWait(browser, 10).until(lambda b: b.find_elements(By.ID, "session_status"))
    assert element(browser, "start_session").is_enabled() and not element(browser, "session_status").is_displayed()


def test_a_form_sent_again_while_a_session_plays_shows_that_sessions_answer(browser, served, held):
    """The browser drops the first request when the form is sent again (here
    by the form's own submit(), past the page's guard): the second waits for
    the session and shows its answer."""
    start_velmora_session(browser, served.url)
    with DevTools(browser) as page:
        page.evaluate(
            "document.getElementById('start_session').click();"
            "setTimeout(function () { document.getElementById('strategy_form').submit(); }, 150);"
        )
        assert held.playing.wait(60)
        assert held.waiting.wait(60)
    held.release.set()
    wait_for_answer(browser)
    assert element(browser, "not_played").text == (
        "Your form was not played: session 1 was playing when it came. This is that session's answer."
    )
    assert element(browser, "used_ladder_step").text == "0.5" and served.sessions.played == 1
    # the status says the form was not played; the browser notes it, and nothing else
    (conflict,) = script_errors(browser)
    assert conflict["source"] == "network" and "status of 409 (Conflict)" in conflict["message"]


def test_the_page_opened_while_a_session_plays_says_so_and_gets_its_answer(browser, served, held):
    """As in another tab: the page says a session plays, and its form, sent
    meanwhile, shows that session's answer (the ladder step of the form that
    played, not of this one)."""
    first = []
    playing_elsewhere = threading.Thread(target=lambda: first.append(submit(served.url, VELMORA_FORM)))
    playing_elsewhere.start()
    assert held.playing.wait(60)
    start_velmora_session(browser, served.url, ladder_step="2")
    status = element(browser, "session_status")
    assert status.is_displayed() and element(browser, "start_session").is_enabled()
    assert status.text == "A session is playing: the form sent now waits for it and shows its answer."
    with DevTools(browser) as page:
        page.evaluate("document.getElementById('start_session').click()")
        assert held.waiting.wait(60)
    held.release.set()
    wait_for_answer(browser)
    playing_elsewhere.join(60)
    assert b'<span id="outcome">' in first[0] and b'id="not_played"' not in first[0]
    assert element(browser, "not_played").is_displayed() and element(browser, "used_ladder_step").text == "0.5"
    assert served.sessions.played == 1


@pytest.mark.parametrize(
    "strategy, typed, answer",
    [
        ("Velmora", {"wait": "3", "velmora_inc": "abc"}, "outcome"),
        ("Trevali", {"wait": "2", "trevali_rounds": "5"}, "refused"),
    ],
    ids=["played", "refused"],
)
def test_the_way_back_to_the_settings_keeps_what_was_typed(browser, served, strategy, typed, answer):
    open_page(browser, served.url)
    choose(browser, strategy)
    for name, text in typed.items():
        field = element(browser, name)
        field.clear()
        field.send_keys(text)
    element(browser, "start_session").click()
    WebDriverWait(browser, 60).until(lambda b: b.find_elements(By.CSS_SELECTOR, f"#{answer}, .{answer}"))
    browser.get_log("browser")  # a refusal's status is logged there: only the page it leads back to counts
    element(browser, "back").click()
    WebDriverWait(browser, 10).until(lambda b: b.find_elements(By.ID, "session_status"))

    assert Select(element(browser, "option_menu_strategy")).first_selected_option.get_attribute("value") == strategy
    assert {name: element(browser, name).get_attribute("value") for name in typed} == typed
    assert all(element(browser, name).is_displayed() for name in typed)  # the strategy's own fields shown again
    assert element(browser, "start_session").is_enabled() and not element(browser, "session_status").is_displayed()
    assert script_errors(browser) == []


LAYOUT = """(function () {
    var chart = document.getElementById('balance_chart');
    var lefts = function (selector) {
        return Array.prototype.map.call(document.querySelectorAll(selector), function (cell) {
            return Math.round(cell.getBoundingClientRect().left);
        });
    };
    return {
        pageFits: document.documentElement.scrollWidth <= window.innerWidth,
        boxesFit: Array.prototype.every.call(document.querySelectorAll('pre, th'), function (box) {
            return box.scrollWidth <= box.clientWidth;
        }),
        settingLefts: lefts('#form_settings tr > :nth-child(2)'),
        amountLefts: lefts('#amounts tr > :nth-child(2)'),
        ledgerChecks: document.body.innerText.split('Ledger check').length - 1,
        chartShown: chart.getBoundingClientRect().width,
        chartDrawn: chart.naturalWidth,
    };
})()"""


@pytest.mark.parametrize("width", [400, 1200])
def test_the_answer_reads_at_a_phones_width_and_a_desktops(browser, served, tmp_path, width):
    """Nothing runs out of sight or out of its cell, the tables' second columns start at one
    line, the ledger check is named once, and the chart's text is shown at
    no less than 0.6 of its drawn size (10 points drawn: 9 pixels shown)."""
    browser.set_window_size(width, 900)
    try:
        start_velmora_session(browser, served.url)
        element(browser, "start_session").click()
        wait_for_answer(browser)
        layout = browser.execute_script("return " + LAYOUT)
        height = browser.execute_script("return document.documentElement.scrollHeight")
        browser.set_window_size(width, height + 150)  # the whole answer in one picture
        browser.save_screenshot(tmp_path / f"answer-{width}.png")
    finally:
        browser.set_window_size(1000, 900)
    assert layout["pageFits"] and layout["boxesFit"]
    assert len(set(layout["settingLefts"] + layout["amountLefts"])) == 1, layout
    assert layout["ledgerChecks"] == 1
    assert layout["chartShown"] >= 0.6 * layout["chartDrawn"], layout
