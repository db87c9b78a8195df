"""The installed page in a real browser, as a person uses it: the strategy's
option and labelled field, the host's own fields beside them, a session
played from the form through the host's settings file, and another page that
submits itself to the server and plays nothing."""

import csv
import functools
import http.server
import os
import re
import threading

import pytest
from helpers.page_client import page_token

if not os.environ.get("CI"):  # in CI a missing driver library fails the run
    pytest.importorskip("selenium", reason="selenium is not installed (pip install '.[test]')")
from helpers.page_in_browser import check_strategy_choice, choose, element, open_page, script_errors  # noqa: E402
from selenium.webdriver.common.by import By  # noqa: E402
from selenium.webdriver.support.ui import WebDriverWait  # noqa: E402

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
    element(browser, "velmora_inc").send_keys(typed)
    element(browser, "start_session").click()
    WebDriverWait(browser, 60).until(lambda b: b.find_elements(By.ID, "outcome"))
    browser.save_screenshot(tmp_path / "session-played.png")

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
