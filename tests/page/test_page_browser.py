"""The installed page in a real browser, as a person uses it: the strategy's
option and field, the host's own fields beside them, and a session played
from the form through the host's settings file."""

import csv
import os
import re

import pytest

if not os.environ.get("CI"):  # in CI a missing driver library fails the run
    pytest.importorskip("selenium", reason="selenium is not installed (pip install '.[test]')")
from helpers.page_in_browser import check_strategy_choice, choose, element, open_page, script_errors  # noqa: E402
from selenium.webdriver.common.by import By  # noqa: E402
from selenium.webdriver.support.ui import WebDriverWait  # noqa: E402

LADDER_MOVE = re.compile(r"\[VL\] Step3 loss: ladder (\S+) → (\S+) \(\+(\S+)\)")


@pytest.mark.parametrize("installs", [1, 2], ids=["installed-once", "installed-twice"])
def test_the_installed_page_offers_velmora_and_keeps_the_hosts_own_fields(browser, serve, tmp_path, installs):
    check_strategy_choice(browser, serve(installs).url, tmp_path)


@pytest.mark.parametrize("typed, used", [("0.5", 0.5), ("abc", 1.0)], ids=["increment-0.5", "unreadable-falls-back"])
def test_submitting_the_form_plays_a_session_through_the_settings_file(browser, served, tmp_path, typed, used):
    open_page(browser, served.url)
    choose(browser, "Velmora")
    element(browser, "velmora_inc").send_keys(typed)
    element(browser, "start_session").click()
    WebDriverWait(browser, 60).until(lambda b: b.find_elements(By.ID, "outcome"))
    browser.save_screenshot(tmp_path / "session-played.png")

    assert element(browser, "used_ladder_step").text == str(used)
    assert element(browser, "used_wait").text == "0"
    moves = [match.groups() for match in LADDER_MOVE.finditer(element(browser, "session_log").text)]
    assert len(moves) >= 2  # the seed's session loses twice in a row at Step 3
    assert all(float(after) - float(before) == used and step == str(used) for before, after, step in moves)
    assert moves[0][:2] == ("2.0", str(2.0 + used)) and moves[1][:2] == (str(2.0 + used), str(2.0 + 2 * used))

    assert served.settings_file.stat().st_size == 0  # the session consumed it
    (row,) = csv.DictReader((served.folder / "sessions" / "001-seed1" / "sessions.csv").open())
    assert element(browser, "outcome").text == row["outcome"]
    assert element(browser, "final_balance").text == row["final_balance"]
    assert row["ladder_step"] == str(used)
    assert "Outcome:" in element(browser, "report").text
    assert browser.execute_script("return arguments[0].naturalWidth", element(browser, "balance_chart")) > 0
    assert script_errors(browser) == []
