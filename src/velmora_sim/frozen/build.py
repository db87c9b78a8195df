"""Builds the stand-in host (velmora_sim.frozen.host) into a self-unpacking
executable with PyInstaller, from the modules installed in this interpreter.

    python -m velmora_sim.frozen.build --kind onefile --dist DIR [--work DIR]

The bundle holds the stand-in page (index.html, scripts.js, style.css) as
data at its root, the folder the program finds in `sys._MEIPASS`; the
simulated host; and `Velmora`, `Plinthor` and `velmora_sim._odds` as
binaries. The strategy imports the standard modules it binds (tkinter and
its dialog among them) from compiled code, where PyInstaller's analysis
cannot see them, so they are named here. The simulator's charts are left
out: the stand-in host plays without drawing them. PyInstaller's wheel
carries its bootloader, so nothing is fetched while building.

One-file: the executable unpacks into a fresh temporary folder on every
launch and removes it at exit. One-folder: the files sit in `_internal/`
beside the executable and stay there between launches.
"""

from __future__ import annotations

import argparse
import os
import shutil
import subprocess
import sys
from pathlib import Path

from velmora_sim.page.install import HOST_FILES, HOST_PAGE

from . import host

NAME = "velmora-host"
KINDS = ("onefile", "onedir")
STRATEGY_IMPORTS = ("time", "random", "os", "tkinter", "json", "datetime", "tkinter.simpledialog")
NATIVE_MODULES = ("Velmora", "Plinthor", "velmora_sim._odds")
LEFT_OUT = ("matplotlib", "numpy", "PIL", "tqdm")


class BuildFailed(Exception):
    """PyInstaller did not build the bundle; the text holds what it said."""


def pyinstaller_arguments(kind: str, dist: Path, work: Path) -> list[str]:
    if kind not in KINDS:
        raise ValueError(f"unknown bundle kind {kind!r} (one of {', '.join(KINDS)})")
    arguments = [f"--{kind}", "--name", NAME, "--noconfirm", "--log-level", "WARN"]
    arguments += ["--distpath", str(dist), "--workpath", str(work), "--specpath", str(work)]
    for name in HOST_FILES:
        arguments += ["--add-data", f"{HOST_PAGE / name}{os.pathsep}."]
    for module in STRATEGY_IMPORTS + NATIVE_MODULES:
        arguments += ["--hidden-import", module]
    for module in LEFT_OUT:
        arguments += ["--exclude-module", module]
    return [*arguments, str(work / "velmora_host.py")]


def build(kind: str, dist: Path, work: Path) -> Path:
    """Builds one bundle into `dist` and returns its executable. PyInstaller
    runs in its work folder, on a copy of the host program there: it searches
    the folders of the current directory and of the program first, so a
    source checkout (which has no built modules) would be bundled instead of
    the installed package."""
    dist, work = Path(dist).resolve(), Path(work).resolve()
    work.mkdir(parents=True, exist_ok=True)
    shutil.copyfile(host.__file__, work / "velmora_host.py")
    result = subprocess.run(
        [sys.executable, "-m", "PyInstaller", *pyinstaller_arguments(kind, dist, work)],
        cwd=work,
        capture_output=True,
        text=True,
    )
    if result.returncode != 0:
        raise BuildFailed(f"PyInstaller exited with status {result.returncode}:\n{result.stdout}{result.stderr}")
    program = NAME + (".exe" if sys.platform == "win32" else "")
    return dist / program if kind == "onefile" else dist / NAME / program


def main(argv=None) -> int:
    parser = argparse.ArgumentParser(prog="python -m velmora_sim.frozen.build", description=__doc__.split("\n\n")[0])
    parser.add_argument("--kind", choices=KINDS, default="onedir")
    parser.add_argument("--dist", type=Path, default=Path("dist"), help="where the bundle goes (default: dist)")
    parser.add_argument("--work", type=Path, default=Path("build/pyinstaller"), help="PyInstaller's own files")
    args = parser.parse_args(argv)
    try:
        executable = build(args.kind, args.dist, args.work / args.kind)
    except BuildFailed as problem:
        print(problem, file=sys.stderr)
        return 1
    print(executable)
    return 0


if __name__ == "__main__":
    sys.exit(main())
