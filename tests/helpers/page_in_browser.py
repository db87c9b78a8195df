"""The installed host page as a person uses it in the browser: helpers, and
the checks every installed copy of the page must pass (the page served by
`velmora-play page`, the page inside a frozen host). Imported by test
modules after they have made sure Selenium is there."""

from selenium.webdriver.common.by import By
from selenium.webdriver.support.ui import Select, WebDriverWait

STRATEGIES_WITH_VELMORA = ["Trevali", "Morvessa", "Velmora", "quenlarPick"]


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


def check_strategy_choice(browser, url, screenshots):
    """One Velmora option after Morvessa; its field shown only while Velmora
    is chosen; the host's own listeners unchanged; no script errors."""
    open_page(browser, url)
    assert script_errors(browser) == []

    options = [option.get_attribute("value") for option in Select(element(browser, "option_menu_strategy")).options]
    assert options == STRATEGIES_WITH_VELMORA
    container, field = element(browser, "velmora_inc_container"), element(browser, "velmora_inc")
    assert not container.is_displayed()
    browser.save_screenshot(screenshots / "before-choosing-velmora.png")

    choose(browser, "Velmora")
    assert container.is_displayed() and field.get_attribute("placeholder") == "Unit increase after Step 3 (e.g. 2)"
    browser.save_screenshot(screenshots / "after-choosing-velmora.png")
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
