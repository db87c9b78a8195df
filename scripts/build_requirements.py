"""Prints what building the project's wheel needs, one requirement a line.

With no argument: the build system's requirements from pyproject.toml.
With --backend (run once those are installed, from the project's folder):
what the build backend asks for on this machine besides, such as CMake or
Ninja when the system's are missing or too old.

The scripts install both into their environment and build without an
isolated copy of them: an isolated build sees the headers at a new path
every time and compiles everything again, while a build in the environment
keeps build/ valid and compiles only what changed.
"""

import sys
import tomllib
from pathlib import Path


def main() -> None:
    if sys.argv[1:] == ["--backend"]:
        from scikit_build_core import build

        requirements = build.get_requires_for_build_wheel()
    else:
        with open(Path(__file__).resolve().parent.parent / "pyproject.toml", "rb") as file:
            requirements = tomllib.load(file)["build-system"]["requires"]
    print("\n".join(requirements))


if __name__ == "__main__":
    main()
