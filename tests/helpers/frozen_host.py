"""The frozen stand-in host (velmora_sim.frozen) run as a user's machine runs
it: the host's form has written its settings file under a fresh APPDATA,
the executable is launched, and what it printed and wrote is read back."""

from __future__ import annotations

import csv
import json
import os
import re
import subprocess
from dataclasses import dataclass
from pathlib import Path

from velmora_sim.page.install import HOST_PAGE

FORM = {"strategy": "Velmora", "wait": "0", "velmora_inc": "0.5"}
LADDER_STEP = 0.5  # what the strategy makes of the form's velmora_inc
STRATEGIES = ["Trevali", "Morvessa", "quenlarPick"]
STRATEGIES_WITH_VELMORA = ["Trevali", "Morvessa", "Velmora", "quenlarPick"]
LADDER_MOVE = re.compile(r"\[VL\] Step3 loss: ladder (\S+) → (\S+) \(\+(\S+)\)")
BEFORE, AFTER = "Strategies before the installer: ", "Strategies after the installer: "
UNPRIVILEGED_ID = 65534  # "nobody": the system's file permissions apply to it


def page_files(folder: Path) -> dict[str, bytes]:
    return {name: (folder / name).read_bytes() for name in ("index.html", "scripts.js")}


PRISTINE_PAGE = page_files(HOST_PAGE)


@dataclass
class Launch:
    result: subprocess.CompletedProcess
    settings_file: Path

    @property
    def lines(self) -> list[str]:
        return self.result.stdout.splitlines()

    def said(self, start: str) -> str:
        (line,) = [line for line in self.lines if line.startswith(start)]
        return line[len(start) :]

    def strategies(self, when: str) -> list[str]:
        return self.said(when).split(", ")

    @property
    def installer_lines(self) -> list[str]:
        """What the installer printed: the host's lines before and after it frame it."""
        return self.lines[self.lines.index(BEFORE + self.said(BEFORE)) + 1 : self.lines.index(AFTER + self.said(AFTER))]

    @property
    def page(self) -> Path:
        return Path(self.said("Page: ")).parent

    @property
    def session_folder(self) -> Path:
        return Path(self.said("Session files: "))


def launch(executable: Path, appdata: Path, *, unprivileged: bool = False, form: str = json.dumps(FORM)) -> Launch:
    """Writes the form's settings file, then starts the host; as an ordinary
    user when asked and this process is root (root ignores file permissions)."""
    settings_file = appdata / "Ambrisel" / "form_data.txt"
    settings_file.parent.mkdir(parents=True, exist_ok=True)
    settings_file.write_text(form)
    command = [str(executable)]
    if unprivileged and os.geteuid() == 0:
        for path in (appdata, settings_file.parent, settings_file):
            os.chown(path, UNPRIVILEGED_ID, UNPRIVILEGED_ID)
        ids = str(UNPRIVILEGED_ID)
        command = ["setpriv", "--reuid", ids, "--regid", ids, "--clear-groups", "--", *command]
    environment = {**os.environ, "APPDATA": str(appdata)}
    environment.pop("LD_PRELOAD", None)  # the bundle carries its own interpreter
    result = subprocess.run(command, env=environment, capture_output=True, text=True, timeout=300)
    return Launch(result, settings_file)


def check_session_played(launched: Launch) -> None:
    """The session took its settings from the form's file (and emptied it),
    moved the ladder by the form's step and ended with its report."""
    assert launched.result.returncode == 0, launched.result.stdout + launched.result.stderr
    assert launched.settings_file.stat().st_size == 0
    moves = [match.groups() for match in LADDER_MOVE.finditer(launched.result.stdout)]
    assert len(moves) >= 2  # the seed's session loses twice in a row at Step 3
    assert moves[0][:2] == ("2.0", str(2.0 + LADDER_STEP))
    assert all(float(after) - float(before) == LADDER_STEP == float(step) for before, after, step in moves)
    report = launched.lines.index("Session report (the e-mail to player@example.com):")
    assert any(line.startswith("Outcome:") for line in launched.lines[report:])
    (row,) = csv.DictReader((launched.session_folder / "sessions.csv").open())
    assert row["ladder_step"] == str(LADDER_STEP) and row["wait"] == "0"
