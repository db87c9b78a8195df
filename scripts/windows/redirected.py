"""Runs this interpreter with ARGUMENTS, its standard output and error going
to the file LOG, as a Windows user's `python ... > LOG 2>&1` does; the exit
status is the child's.

    python.exe redirected.py LOG ARGUMENTS...
"""

import subprocess
import sys


def main() -> int:
    log, arguments = sys.argv[1], sys.argv[2:]
    with open(log, "wb") as handle:
        child = subprocess.run([sys.executable, *arguments], stdin=subprocess.DEVNULL, stdout=handle, stderr=handle)
    return child.returncode


if __name__ == "__main__":
    sys.exit(main())
