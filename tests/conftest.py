"""Shared fixtures: the built Velmora module, loaded against a recording host.

The host modules `Kestrova` and `Vistrel` must be importable before Velmora
is; placeholders are registered here, and each test binds a fresh `FakeHost`
on the module (the strategy looks its host up at the moment of every call).
"""

import sys
import types

import pytest
from fakehost import FakeHost

for _name in ("Kestrova", "Vistrel"):
    sys.modules.setdefault(_name, types.ModuleType(_name))

try:
    import Velmora as _velmora
except ImportError as error:  # one clear failure instead of one per test
    _velmora = None
    _import_error = error


@pytest.fixture(scope="session")
def velmora():
    if _velmora is None:
        pytest.fail(f"the Velmora extension module cannot be imported: {_import_error}")
    return _velmora


@pytest.fixture
def host(velmora, monkeypatch):
    """A fresh recording host bound on the module, with `test` = 0."""
    fake = FakeHost().install(velmora, monkeypatch)
    monkeypatch.setattr(velmora, "test", 0)
    return fake
