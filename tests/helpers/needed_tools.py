"""Tools a test needs beyond the project (a browser, a bundler): outside CI a
machine without one skips the test; in CI (the variable CI set) their
absence is a failure, since .ci/run installs them."""

import os

import pytest


def unavailable(reason: str):
    if os.environ.get("CI"):
        pytest.fail(f"{reason}: CI must install it (.ci/run)")
    pytest.skip(reason)
