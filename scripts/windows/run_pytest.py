"""Runs the Windows suite (suite.py) on the Windows interpreter under Wine,
with its report in a file.

    python.exe run_pytest.py REPORT [PYTEST ARGUMENTS]

Under Wine the interpreter's standard handles must be a terminal, whose
escape sequences and line wrapping would garble the report: pytest writes
to REPORT instead, as it would to a log file, and the exit status is its.
"""

import os
import sys

# The embeddable interpreter's ._pth file leaves the script's own folder off the path.
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import suite  # noqa: E402


def main() -> int:
    report, arguments = sys.argv[1], sys.argv[2:]
    os.environ.setdefault("COLUMNS", "160")
    with open(report, "w", encoding="utf-8") as out:
        sys.stdout = sys.stderr = out
        sys.argv[1:] = arguments
        try:
            return suite.main()
        finally:
            sys.stdout, sys.stderr = sys.__stdout__, sys.__stderr__


if __name__ == "__main__":
    sys.exit(main())
