"""What a host does with the installed wheel: registers its own modules, imports
the installer against a copy of the stand-in page, imports the strategy and
the simulator's native core, and finds each of them in the installed
environment, not in a source tree. Run by scripts/wheel.sh and as the test
step of the wheels built by cibuildwheel (pyproject.toml); run it from a
folder outside the checkout."""

import sys
import tempfile
import types
from pathlib import Path

for name in ("Kestrova", "Vistrel"):  # the host registers its modules before the strategy loads
    sys.modules[name] = types.ModuleType(name)

from velmora_sim.page.install import copy_host_page  # noqa: E402

page = copy_host_page(Path(tempfile.mkdtemp()))
sys._MEIPASS = str(page)
import Plinthor  # noqa: E402
import Velmora  # noqa: E402

import velmora_sim._odds  # noqa: E402

options = (page / "index.html").read_text(encoding="utf-8").count('<option value="Velmora">Velmora</option>')
assert options == 1, f"the installer put {options} Velmora options into the page"
assert Velmora.Velmora_Simulator(1, 100, 20, 50) in ("yes", "no")
installed = Path(sys.prefix).resolve()
for module in (Velmora, Plinthor, velmora_sim._odds):
    assert Path(module.__file__).resolve().is_relative_to(installed), f"{module.__name__} from {module.__file__}"
    print(f"imported {module.__name__} from {module.__file__}")
