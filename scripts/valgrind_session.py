"""What scripts/valgrind.sh runs under valgrind: a few short live sessions
(a goal reached, the Step-3 ladder, a waiting session, host errors at
several points, refused arguments, the settings file route), the settings
functions on good and bad input, the analysis tools (with the standard
generator and with one of the host's own), the installer imported into a
host folder, and its insertion functions on their error paths.

Usage: python scripts/valgrind_session.py WORK_FOLDER
"""

import contextlib
import io
import itertools
import os
import sys
import types
from pathlib import Path

work = Path(sys.argv[1])
here = Path(__file__).resolve().parent
# This script runs outside pytest, so the tests' `pythonpath` setting does not
# reach it: the host files it patches and the session arguments it plays are
# the tests' own, found here.
sys.path.insert(0, str(here.parent / "tests"))
from helpers.plinthor_host import HOST_HTML, HOST_JS  # noqa: E402
from helpers.session_helpers import ARGS  # noqa: E402

for name in ("Kestrova", "Vistrel"):
    sys.modules[name] = types.ModuleType(name)
import Velmora  # noqa: E402


class Failure(Exception):
    pass


def host(results, plan="Old way", fail=()):
    feed = itertools.cycle(results)
    answers = {
        "is_light": False,
        "bet_time_closed": True,
        "can_I_bet": True,
        "result_check": None,
        "max_bets": [100, 1000, 1500, 2000, 3000, 5000, 10000],
        "get_base_units": [0.1, 0.5, 1, 5],
        "optimize_bet_placement": plan,
        "format_time": "0:00:10",
    }

    def operation(name):
        def call(*args, **kwargs):
            if name in fail:
                raise Failure(name)
            if name == "result_check":
                return next(feed)
            if name == "find_best_combination":
                return {args[3]: 1}
            return answers.get(name)

        return call

    class Ops:
        def __getattr__(self, name):
            return operation(name)

    chart = Ops()
    Velmora.Kestrova = Ops()
    Velmora.Vistrel = types.SimpleNamespace(VistrelPlot=lambda *a: chart)
    Velmora.time = types.SimpleNamespace(sleep=lambda s: None, time=lambda: 1000.0)


def session(**overrides):
    args = dict(ARGS, goal=60, max_loss=200, liveStats=True)
    args.update(overrides)
    try:
        Velmora.Velmora_Strategy(**args)
    except (Failure, TypeError, ValueError, OSError):
        pass


with contextlib.redirect_stdout(io.StringIO()):
    host([8])
    session()
    host([0, 0, 0, 0, 0, 8], plan=([1, 0.5], [1, 0]))
    session(casino="Stake_us")
    host([0, 0, 8], fail={"get_base_units", "max_bets"})
    session(number=[2, 1.5])
    for failing in ("is_light", "can_I_bet", "click_on_cheval", "result_check", "send_email", "run"):
        host([0, 8], fail={failing})
        session()
    host([8])
    try:
        Velmora.Velmora_Strategy("too", "few")
    except TypeError:
        pass
    session(bogus=1)
    appdata = work / "appdata"
    (appdata / "Ambrisel").mkdir(parents=True)
    (appdata / "Ambrisel" / "form_data.txt").write_text('{"velmora_wait": "1", "velmora_inc": "0.5"}')
    os.environ["APPDATA"] = str(appdata)
    host([0, 8])  # a miss ends the wait the settings ask for
    session(number=0)
    for data in ({"wait": "2.9", "inc": "nan"}, {"wait": "abc"}, [1, "wait"], 5):
        try:
            Velmora.process_velmora_data(data)
        except TypeError:
            pass
    for content in ('{"wait": 2}', "", "{"):
        path = work / "form.txt"
        path.write_text(content)
        try:
            Velmora.read_data_from_file(str(path))
        except ValueError:
            pass

    import random

    random.seed(7)
    host([0])
    for tool, args in [
        ("Velmora_Simulator", (1, 100, 20, 50)),
        ("Velmora_Percentage", (1, 100, 20, 50)),
        ("Velmora_Optimal_Base_Unit", ("Lumen", "T1", "USD", 100, 20, 50)),
        ("Velmora_Simulator", (0, 100, 20, 50)),
        ("Velmora_Percentage", ("x", 100, 20, 50)),
        ("Velmora_Simulator", (1.5, 100.25, 20, 50.5)),
    ]:
        try:
            getattr(Velmora, tool)(*args)
        except (TypeError, ValueError):
            pass
    Velmora.random = random.Random(3)  # a generator of the host's own: the general path
    Velmora.Velmora_Percentage(1, 100, 20, 50)

    folder = work / "host"
    folder.mkdir()
    (folder / "index.html").write_text(HOST_HTML)
    (folder / "scripts.js").write_text(HOST_JS)
    sys._MEIPASS = str(folder)
    import Plinthor  # patches the host folder

    del sys._MEIPASS
    target = folder / "other.txt"
    target.write_text("ANCHOR\nA\n")
    for function in (
        Plinthor.add_code_after_line,
        Plinthor.add_code_after_two_lines,
        Plinthor.add_code_after_three_lines,
    ):
        function(str(target), "BLOCK\n", "ANCHOR")
        function(str(target), "BLOCK\n", "nowhere")
        function(str(folder / "missing.txt"), "BLOCK\n", "ANCHOR")
        function(str(target), 7, "ANCHOR")
        try:
            function(str(target), "BLOCK\n")
        except TypeError:
            pass

patched = (folder / "index.html").read_text() != HOST_HTML and (folder / "scripts.js").read_text() != HOST_JS
print("session, settings and installer calls done; host folder patched:", patched)
