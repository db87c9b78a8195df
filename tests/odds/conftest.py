"""The native odds core, imported once: a missing build fails here, clearly.

The agreement tests play VELMORA_ODDS_SESSIONS end-to-end sessions per
setting (default 2000, as `velmora-play --sessions 2000` does).
"""

import os

import pytest

END_TO_END_SESSIONS = int(os.environ.get("VELMORA_ODDS_SESSIONS", "2000"))


@pytest.fixture(scope="session")
def odds_core():
    try:
        from velmora_sim import _odds
    except ImportError as problem:  # pragma: no cover - a broken install
        pytest.fail(f"velmora_sim._odds is not built: {problem}")
    return _odds
