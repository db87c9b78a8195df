"""The host page names every operation the strategy calls on the host, with
as many arguments as the strategy passes: a stand-in host built from the
page alone has every one."""

import inspect
import re
from pathlib import Path

import pytest

from velmora_sim.kestrova import SimKestrova
from velmora_sim.vistrel import LiveChart

ROOT = Path(__file__).resolve().parents[2]
HOST_CALLS = (ROOT / "velmora" / "host" / "host.hpp").read_text(encoding="utf-8")
HOST_PAGE = (ROOT / "docs" / "host.md").read_text(encoding="utf-8")
STAND_IN = HOST_PAGE.split("## What a stand-in host provides", 1)[1].split("\n#", 1)[0]

# The Kestrova operations the strategy calls, and the Vistrel ones.
KESTROVA = set(re.findall(r'(?:at_table|kestrova)\("(\w+)"', HOST_CALLS)) | set(
    re.findall(r'global\("Kestrova"\)\.attr\("(\w+)"\)', HOST_CALLS)
)
VISTREL = set(re.findall(r'call\("Vistrel", "(\w+)"', HOST_CALLS)) | set(
    re.findall(r'window_\.attr\("(\w+)"\)', HOST_CALLS)
)
# The rows of the stand-in host's tables: `operation(arguments)`.
DOCUMENTED = dict(re.findall(r"^\| `(\w+)\(([^)]*)\)`", STAND_IN, flags=re.MULTILINE))


def test_the_page_lists_every_kestrova_operation_and_no_other():
    assert set(DOCUMENTED) == KESTROVA


@pytest.mark.parametrize("operation", sorted(KESTROVA))
def test_each_operation_is_listed_with_the_arguments_the_simulated_host_takes(operation):
    listed = [argument.strip() for argument in DOCUMENTED[operation].split(",") if argument.strip()]
    taken = inspect.signature(getattr(SimKestrova, operation)).parameters.values()
    assert len(listed) == len([one for one in taken if one.name != "self"])


@pytest.mark.parametrize("method", sorted(VISTREL))
def test_the_page_names_every_vistrel_call(method):
    assert re.search(rf"`{method}\(", STAND_IN), method
    if method != "VistrelPlot":  # the window's own methods: the simulated chart has them
        assert callable(getattr(LiveChart, method))
