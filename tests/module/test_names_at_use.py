"""Every module-level name, rebound or deleted, fails as Python code would.

The strategy looks each name up in the module's namespace at the moment of
use. Whatever a host binds there (or removes), the call that meets it must
end with exactly the error the equivalent Python statement raises, and leave
no file open. The replacements include plain objects whose attribute
lookup fails inside the interpreter's C code: such an error carries no
traceback, which is where a native `with` block used to go wrong.
"""

import gc
import sys
import types
import warnings

import pytest
from helpers.session_helpers import ARGS
from helpers.velmora_names import FUNCTIONS

DELETED = object()
STRIPPED = types.ModuleType("stripped")  # a module without the attribute asked for
REPLACEMENTS = {"deleted": DELETED, "None": None, "float": 0.5, "int": 7, "stripped module": STRIPPED}

SMALL_SESSION = dict(ARGS, initial_balance=100, goal=10, max_loss=20, number=[0, 1.0])
ANALYSIS = (1, 100, 10, 20)

CALLS = {
    "session": lambda v: v.Velmora_Strategy(**dict(SMALL_SESSION, liveStats=True)),
    "session from the settings file": lambda v: v.Velmora_Strategy(**dict(SMALL_SESSION, number=0)),
    "session in test mode": lambda v: v.Velmora_Strategy(**SMALL_SESSION),
    "settings file": lambda v: v.read_data_from_file(v.settings_path),
    "simulator": lambda v: v.Velmora_Simulator(*ANALYSIS),
    "goal estimate": lambda v: v.Velmora_Percentage(*ANALYSIS),
    "best base unit": lambda v: v.Velmora_Optimal_Base_Unit("Lumen", "T1", "USD", *ANALYSIS[1:]),
}

# (name, the call that meets it, the statement where the call first uses it)
USES = [
    ("Kestrova", "session", "Kestrova.is_light"),
    ("Vistrel", "session", "Vistrel.VistrelPlot"),
    ("time", "session", "time.sleep"),
    ("datetime", "session", "datetime.now"),
    ("test", "session", "if test: pass"),
    ("os", "settings file", "os.path"),
    ("os", "session from the settings file", "os.getenv"),
    ("json", "settings file", "json.load"),
    ("json", "session from the settings file", "json.load"),
    ("tk", "session in test mode", "tk.Tk"),
    ("simpledialog", "session in test mode", "simpledialog.askstring"),
    ("random", "simulator", "random.randint"),
    ("read_data_from_file", "session from the settings file", "read_data_from_file('form_data.txt')"),
    ("process_velmora_data", "session from the settings file", "process_velmora_data({})"),
    ("Velmora_Simulator", "goal estimate", "Velmora_Simulator(1, 100, 10, 20)"),
    ("Velmora_Percentage", "best base unit", "Velmora_Percentage(1, 100, 10, 20)"),
    # Nothing inside the module calls these two by name.
    ("Velmora_Strategy", "session", "pass"),
    ("Velmora_Optimal_Base_Unit", "best base unit", "pass"),
]


def python_outcome(statement, name, replacement):
    """(type, text) of what `statement` raises with `name` bound (or not), or None."""
    names = {} if replacement is DELETED else {name: replacement}
    try:
        exec(statement, {}, names)
    except Exception as error:
        return type(error), str(error)
    return None


@pytest.fixture
def stage(velmora, host, monkeypatch, tmp_path):
    """A working host, a settings file, and a dialog for test mode."""
    folder = tmp_path / "Ambrisel"
    folder.mkdir()
    monkeypatch.setenv("APPDATA", str(tmp_path))
    settings = folder / "form_data.txt"
    root = types.SimpleNamespace(withdraw=lambda: None)
    monkeypatch.setattr(velmora, "tk", types.SimpleNamespace(Tk=lambda: root))
    monkeypatch.setattr(velmora, "simpledialog", types.SimpleNamespace(askstring=lambda *a: "17"))
    host.results(spins=[17] * 3)

    def prepare(call):
        settings.write_text('{"velmora_inc": 2}')
        if call == "session in test mode":
            monkeypatch.setattr(velmora, "test", 1)
        own = {n: getattr(velmora, n) for n in FUNCTIONS}  # taken before any name is rebound
        return types.SimpleNamespace(settings_path=str(settings), **own)

    return prepare


@pytest.fixture
def unclosed_files(monkeypatch):
    """Files collected while still open, with ResourceWarning as an error."""
    found = []
    monkeypatch.setattr(sys, "unraisablehook", lambda report: found.append(report.exc_value))
    with warnings.catch_warnings():
        warnings.simplefilter("error", ResourceWarning)
        yield found
        gc.collect()


@pytest.mark.parametrize("replacement", REPLACEMENTS.values(), ids=REPLACEMENTS.keys())
@pytest.mark.parametrize(("name", "call", "statement"), USES, ids=[f"{n} in {c}" for n, c, _ in USES])
def test_a_rebound_or_deleted_name_fails_as_python_does(
    velmora, stage, unclosed_files, monkeypatch, capsys, name, call, statement, replacement
):
    functions = stage(call)
    if replacement is DELETED:
        monkeypatch.delattr(velmora, name)
    else:
        monkeypatch.setattr(velmora, name, replacement)
    try:
        CALLS[call](functions)
        outcome = None
    except Exception as error:
        outcome = type(error), str(error)
    gc.collect()
    assert outcome == python_outcome(statement, name, replacement)
    assert [e for e in unclosed_files if isinstance(e, ResourceWarning)] == []
