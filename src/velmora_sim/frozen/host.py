"""The stand-in host's program, as it runs frozen into one executable.

It starts the way the host application starts: it registers its own host
modules `Kestrova` and `Vistrel` (here the simulated table's), imports the
installer `Plinthor`, which patches the page unpacked beside the program
(the folder the bundle names in `sys._MEIPASS`), imports the strategy
`Velmora`, and plays one session as its settings form starts one: with
`number` = 0, so the strategy reads the wait and the ladder step from
APPDATA/Ambrisel/form_data.txt and empties the file. Then it prints the
session's report and where the page and the session's files are.

PyInstaller runs this file as the bundle's main script, so it imports the
package by its full name.
"""

from __future__ import annotations

import html.parser
import os
import sys
from pathlib import Path

SETTINGS_FOLDER = "Ambrisel"
SETTINGS_FILE = "form_data.txt"
SEED = 1  # the wheel's seed: a session that reaches Step 3 and loses there twice in a row
EXIT_PLAYED = 0
EXIT_NOT_FROZEN = 2
EXIT_NO_SETTINGS = 2
EXIT_STRATEGY_ERROR = 3
EXIT_LEDGER_MISMATCH = 4
EXIT_INTERRUPTED = 130


class _StrategyOptions(html.parser.HTMLParser):
    """The values of the options of the page's strategy drop-down, in order."""

    def __init__(self):
        super().__init__()
        self.values: list[str] = []
        self._in_dropdown = False

    def handle_starttag(self, tag, attrs):
        attributes = dict(attrs)
        if tag == "select":
            self._in_dropdown = attributes.get("id") == "option_menu_strategy"
        elif tag == "option" and self._in_dropdown:
            self.values.append(attributes.get("value") or "")

    def handle_endtag(self, tag):
        if tag == "select":
            self._in_dropdown = False


def strategies_on(page: Path) -> list[str]:
    """What the page's strategy drop-down offers, as the host shows it."""
    parser = _StrategyOptions()
    parser.feed(page.read_text(encoding="utf-8"))
    return parser.values


def register_host_modules() -> None:
    from velmora_sim import kestrova, vistrel

    sys.modules["Kestrova"] = kestrova
    sys.modules["Vistrel"] = vistrel


def play_from_settings_file(velmora, user_data: Path):
    """One session that takes its settings from the form's file, as the host's
    Start button plays it. The file is only read here, with the strategy's own
    functions, for the session's books; the strategy reads and empties it."""
    from velmora_sim.files import run_folder
    from velmora_sim.session import play
    from velmora_sim.settings import Settings

    wait, ladder_step = velmora.process_velmora_data(velmora.read_data_from_file(str(user_data / SETTINGS_FILE)))
    settings = Settings(wait=wait, ladder_step=ladder_step, seed=SEED, from_settings_file=True)
    folder = run_folder(user_data / "velmora-sessions", f"seed{SEED}")
    print(f"Velmora at {settings.casino}, {settings.table}: {settings.describe()}, seed {SEED}", flush=True)
    return play(settings, folder), folder


def report(run, folder: Path, page: Path) -> int:
    if run.interrupted:
        print(f"Interrupted ({run.interrupted}): the session was stopped before it ended")
        return EXIT_INTERRUPTED
    if run.error is not None:
        print(f"The strategy stopped with an error: {type(run.error).__name__}: {run.error}")
        print(run.error_trace.rstrip())
        return EXIT_STRATEGY_ERROR
    if run.records.mails:
        print(f"Session report (the e-mail to {run.records.mails[-1]['To']}):")
        print(run.records.mails[-1].get_content().rstrip())
    for line in run.ledger.lines():
        print(line)
    print(f"Page: {page / 'index.html'}")
    print(f"Session files: {folder}")
    return EXIT_PLAYED if run.ledger.agrees else EXIT_LEDGER_MISMATCH


def main() -> int:
    if not hasattr(sys, "_MEIPASS"):
        print("velmora-host runs frozen, its page unpacked beside it: python -m velmora_sim.frozen.build builds it")
        return EXIT_NOT_FROZEN
    page = Path(sys._MEIPASS)
    print(f"Strategies before the installer: {', '.join(strategies_on(page / 'index.html'))}", flush=True)
    register_host_modules()
    import Plinthor  # noqa: F401  (importing it installs the strategy into the page)

    print(f"Strategies after the installer: {', '.join(strategies_on(page / 'index.html'))}", flush=True)
    import Velmora

    user_data = Path(os.environ.get("APPDATA", "")) / SETTINGS_FOLDER
    if not os.environ.get("APPDATA") or not _has_settings(user_data / SETTINGS_FILE):
        # The strategy would wait for the form's settings for ever.
        print(f"No settings to play with: the host's form writes them into {user_data / SETTINGS_FILE}")
        return EXIT_NO_SETTINGS
    run, folder = play_from_settings_file(Velmora, user_data)
    return report(run, folder, page)


def _has_settings(settings_file: Path) -> bool:
    try:
        return settings_file.stat().st_size > 0
    except OSError:
        return False


if __name__ == "__main__":
    sys.exit(main())
