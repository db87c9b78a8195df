"""The installed host page as a person uses it in the browser: helpers, and
the checks every installed copy of the page must pass (the page served by
`velmora-play page`, the page inside a frozen host). Imported by test
modules after they have made sure Selenium is there."""

import base64
import json
import time
import urllib.request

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
    """One Velmora option after Morvessa; its field, with a visible label,
    shown only while Velmora is chosen; the host's own listeners unchanged;
    no script errors."""
    open_page(browser, url)
    assert script_errors(browser) == []

    options = [option.get_attribute("value") for option in Select(element(browser, "option_menu_strategy")).options]
    assert options == STRATEGIES_WITH_VELMORA
    container, field = element(browser, "velmora_inc_container"), element(browser, "velmora_inc")
    label = container.find_element(By.CSS_SELECTOR, "label[for='velmora_inc']")
    assert not container.is_displayed() and not label.is_displayed()
    browser.save_screenshot(screenshots / "before-choosing-velmora.png")

    choose(browser, "Velmora")
    placeholder = "Unit increase after Step 3 (e.g. 2)"
    assert container.is_displayed() and field.get_attribute("placeholder") == placeholder
    # the field is named by a visible label, not only by its placeholder, which typing hides
    assert label.is_displayed() and label.text == placeholder
    assert browser.execute_script("return arguments[0].labels[0] === arguments[1]", field, label)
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


class DevTools:
    """The browser's own protocol, straight to the open page: the driver's
    commands (and its click) wait for a page to load, and a page whose form
    waits for the server's answer is loading until that answer comes."""

    def __init__(self, browser):
        import websocket  # Selenium's own dependency

        address = browser.capabilities["goog:chromeOptions"]["debuggerAddress"]
        with urllib.request.urlopen(f"http://{address}/json", timeout=10) as listing:
            (page,) = [target for target in json.load(listing) if target["type"] == "page"]
        self.socket = websocket.create_connection(page["webSocketDebuggerUrl"], timeout=10, suppress_origin=True)
        self.calls = 0
        self.events = []  # what the page reported between answers

    def __enter__(self):
        return self

    def __exit__(self, *exception):
        self.socket.close()

    def call(self, method: str, **params):
        self.calls += 1
        self.socket.send(json.dumps({"id": self.calls, "method": method, "params": params}))
        while True:
            answer = json.loads(self.socket.recv())
            if answer.get("id") == self.calls:
                assert "error" not in answer, answer
                return answer["result"]
            self.events.append(answer)

    def logged(self, timeout: float) -> str:
        """The next text the page logs (console.log) within `timeout` seconds."""
        deadline = time.monotonic() + timeout
        while True:
            for event in self.events:
                if event.get("method") == "Runtime.consoleAPICalled":
                    self.events.remove(event)
                    return event["params"]["args"][0]["value"]
            self.socket.settimeout(max(deadline - time.monotonic(), 0.01))
            self.events.append(json.loads(self.socket.recv()))  # a timeout ends the wait

    def evaluate(self, expression: str):
        result = self.call("Runtime.evaluate", expression=expression, returnByValue=True)
        assert "exceptionDetails" not in result, result
        return result["result"].get("value")

    def screenshot(self, path) -> None:
        path.write_bytes(base64.b64decode(self.call("Page.captureScreenshot")["data"]))
