"""The native odds core, imported once: a missing build fails here, clearly."""

import pytest


@pytest.fixture(scope="session")
def odds_core():
    try:
        from velmora_sim import _odds
    except ImportError as problem:  # pragma: no cover - a broken install
        pytest.fail(f"velmora_sim._odds is not built: {problem}")
    return _odds
