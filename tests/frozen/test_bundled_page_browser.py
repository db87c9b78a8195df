"""The page inside the one-folder bundle, patched by the frozen host's own
installer, in a real browser: the same checks as the page that
`velmora-play page` serves."""

import os

import pytest

if not os.environ.get("CI"):  # in CI a missing driver library fails the run
    pytest.importorskip("selenium", reason="selenium is not installed (pip install '.[test]')")
from helpers.frozen_host import launch  # noqa: E402
from helpers.page_in_browser import check_strategy_choice  # noqa: E402


def test_the_bundled_page_offers_velmora_in_the_browser(browser, onedir_copy, tmp_path):
    launched = launch(onedir_copy, tmp_path / "appdata")
    assert launched.result.returncode == 0, launched.result.stdout + launched.result.stderr
    check_strategy_choice(browser, (launched.page / "index.html").as_uri(), tmp_path)
