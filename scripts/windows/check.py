"""The Windows checks, on the interpreter that scripts/windows/stage.py made:
the Windows suite, `velmora-play` with its output redirected to files, and a
digest of the native figures that must equal the Linux build's bit for bit.

    .venv-windows/bin/python scripts/windows/check.py

The last line printed is the Windows suite's pytest summary; the exit status
is 0 only when every check passed.
"""

from __future__ import annotations

import os
import shlex
import subprocess
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
HERE = ROOT / "build" / "windows"
PYTHON = HERE / "python" / "python.exe"
LINUX_PYTHON = ROOT / ".venv" / "bin" / "python"  # scripts/test.sh's, with the Linux wheel
# velmora-play as a Windows user runs it, each with its output in a file.
COMMANDS = {
    "play": ["--seed", "3"],
    "odds": ["odds"],
    "odds-sweep": ["odds", "--goal", "25,50"],
    "odds-max-states": ["odds", "--max-states", "10", "--sessions", "2000"],
    "best-policy": ["best-policy", "--sessions", "3"],
}


def windows_path(path: Path) -> str:
    return "Z:" + str(path).replace("/", "\\")


def on_windows(*arguments: str) -> int:
    """Runs the Windows interpreter under Wine. Wine 8 gives it working
    standard handles only on a terminal, so it runs on one (`script`), and
    whatever it must keep it writes to files itself."""
    # A bare interpreter: a tool it lacks (node, a browser) skips its test, as outside CI.
    environment = {key: value for key, value in os.environ.items() if key != "CI"}
    environment |= {"WINEPREFIX": str(HERE / "wine"), "WINEDEBUG": "-all"}
    command = shlex.join(["wine", str(PYTHON), *arguments])
    return subprocess.run(
        ["script", "-qec", command, "/dev/null"],
        env=environment,
        cwd=ROOT,
        stdin=subprocess.DEVNULL,
        stdout=subprocess.DEVNULL,
    ).returncode


def suite() -> tuple[int, str]:
    report = HERE / "suite.txt"
    status = on_windows(windows_path(ROOT / "scripts" / "windows" / "run_pytest.py"), windows_path(report), "-q")
    lines = report.read_text(encoding="utf-8").splitlines() if report.exists() else ["no report was written"]
    failures = [line for line in lines if line.startswith(("FAILED", "ERROR"))]
    for line in failures:
        print(f"windows: {line}")
    return status, lines[-1].strip("= ")


def commands() -> list[str]:
    problems = []
    out = HERE / "runs"
    for name, arguments in COMMANDS.items():
        log = out / f"{name}.txt"
        log.parent.mkdir(parents=True, exist_ok=True)
        redirected = windows_path(ROOT / "scripts" / "windows" / "redirected.py")
        status = on_windows(redirected, windows_path(log), "-m", "velmora_sim", *arguments, "--out", windows_path(out))
        text = log.read_text(encoding="utf-8") if log.exists() else ""
        print(f"windows: velmora-play {' '.join(arguments)} > file: exit {status}, {len(text.splitlines())} lines")
        if status != 0:
            problems.append(f"velmora-play {' '.join(arguments)} exited {status}: {text[-400:]}")
    page_log = out / "page.txt"
    script = windows_path(ROOT / "scripts" / "windows" / "page_session.py")
    status = on_windows(script, windows_path(page_log), windows_path(out))
    print(f"windows: velmora-play page > file, one form sent: exit {status}")
    if status != 0:
        text = page_log.read_text(encoding="utf-8", errors="replace") if page_log.exists() else ""
        problems.append(f"the page session failed (exit {status}): {text[-400:]}")
    return problems


def digests() -> list[str]:
    digest = ROOT / "scripts" / "windows" / "native_digest.py"
    on_linux, on_wine = HERE / "digest-linux.txt", HERE / "digest-windows.txt"
    subprocess.run([LINUX_PYTHON, digest, on_linux], stdout=subprocess.DEVNULL, check=True)
    on_windows(windows_path(digest), windows_path(on_wine))
    linux = on_linux.read_text().split()
    windows = on_wine.read_text().split() if on_wine.exists() else []
    print(f"windows: native figures' digest {'equals' if windows == linux else 'differs from'} the Linux build's")
    return [] if windows == linux else [f"digests differ: Linux {linux}, Windows {windows}"]


def main() -> int:
    problems = commands() + digests()
    status, summary = suite()
    for problem in problems:
        print(f"windows: {problem}")
    print(summary)
    return 0 if status == 0 and not problems else 1


if __name__ == "__main__":
    sys.exit(main())
