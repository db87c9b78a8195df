"""The Windows suite: the test folders that make sense on Windows, run with
pytest on the interpreter this script runs on; tests that need what Windows
lacks are marked `posix_only` and skip themselves there.

    python scripts/windows/suite.py [PYTEST ARGUMENTS]

scripts/windows/check.py runs it on the embeddable CPython under Wine;
cibuildwheel runs it on a real Windows (pyproject.toml).
"""

import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
FOLDERS = [
    "tests/module",
    "tests/engine",
    "tests/settings",
    "tests/placement",
    "tests/analysis",
    "tests/plinthor",
    "tests/odds",
    "tests/sim/test_files.py",
    "tests/sim/test_machine.py",
]


def main() -> int:
    import pytest

    return int(
        pytest.main(
            ["--rootdir", str(ROOT), "-p", "no:cacheprovider", *sys.argv[1:], *(str(ROOT / f) for f in FOLDERS)]
        )
    )


if __name__ == "__main__":
    sys.exit(main())
