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
from selenium.webdriver.common.by import By  # noqa: E402
from selenium.webdriver.support.ui import Select, WebDriverWait  # noqa: E402

OTHER_OPTIONS = ["Trevali", "Morvessa", "quenlarPick"]
LADDER_MOVE = re.compile(r"\[VL\] Step3 loss: ladder (\S+) → (\S+) \(\+(\S+)\)")


def open_page(browser, url):
    browser.get_log("browser")  # what earlier pages logged
    browser.get(url)
    WebDriverWait(browser, 10).until(lambda b: b.execute_script("return document.readyState") == "complete")


def script_errors(browser):
    return [entry for entry in browser.get_log("browser") if entry["level"] == "SEVERE"]


def element(browser, element_id):
    return browser.find_element(By.ID, element_id)


def choose(browser, strategy):
    Select(element(browser, "option_menu_strategy")).select_by_value(strategy)


@pytest.mark.parametrize("installs", [1, 2], ids=["installed-once", "installed-twice"])
def test_the_installed_page_offers_velmora_and_keeps_the_hosts_own_fields(browser, serve, tmp_path, installs):
    served = serve(installs)
    open_page(browser, served.url)
    assert script_errors(browser) == []

    options = [option.get_attribute("value") for option in Select(element(browser, "option_menu_strategy")).options]
    assert options == ["Trevali", "Morvessa", "Velmora", "quenlarPick"]
    container, field = element(browser, "velmora_inc_container"), element(browser, "velmora_inc")
    label = container.find_element(By.CSS_SELECTOR, "label[for='velmora_inc']")
    assert not container.is_displayed() and not label.is_displayed()
    browser.save_screenshot(tmp_path / "before-choosing-velmora.png")

    choose(browser, "Velmora")
    placeholder = "Unit increase after Step 3 (e.g. 2)"
    assert container.is_displayed() and field.get_attribute("placeholder") == placeholder
    # the field is named by a visible label, not only by its placeholder, which typing hides
    assert label.is_displayed() and label.text == placeholder
    assert browser.execute_script("return arguments[0].labels[0] === arguments[1]", field, label)
    browser.save_screenshot(tmp_path / "after-choosing-velmora.png")
    field.send_keys("2.5")

    # The host's quenlarPick listener, which the strategy's function was
    # written after, still shows its field and clears it when left.
    choose(browser, "quenlarPick")
    assert not container.is_displayed() and field.get_attribute("value") == ""
    pick = element(browser, "quenlarPick_center_input")
    assert pick.is_displayed()
    pick.send_keys("7")
    choose(browser, "Trevali")
    assert not pick.is_displayed() and pick.get_attribute("value") == ""
    assert element(browser, "trevali_container").is_displayed()
    assert script_errors(browser) == []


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
