"""Loading the module: once per process, one interpreter, failures leave nothing."""

import subprocess
import sys
import textwrap

PRELUDE = textwrap.dedent(
    """
    import sys, types
    for name in ("Kestrova", "Vistrel"):
        sys.modules[name] = types.ModuleType(name)
    """
)


def run(code):
    result = subprocess.run(
        [sys.executable, "-c", PRELUDE + textwrap.dedent(code)], capture_output=True, text=True, timeout=60
    )
    assert result.returncode == 0, result.stderr
    return result.stdout.strip()


def test_reimport_returns_the_executed_module_with_its_values():
    out = run(
        """
        import Velmora
        first = Velmora
        Velmora.test = 1
        del sys.modules["Velmora"]
        import Velmora
        print(Velmora is first, Velmora.test)
        """
    )
    assert out == "True 1"


def test_failed_host_import_leaves_no_module_and_a_later_import_starts_afresh():
    out = run(
        """
        del sys.modules["Vistrel"]
        class Refuse:
            def find_spec(self, name, path=None, target=None):
                if name == "Vistrel":
                    raise ImportError("no chart here")
        sys.meta_path.insert(0, Refuse())
        try:
            import Velmora
        except ImportError as error:
            print("failed:", error)
        print("Velmora" in sys.modules)
        sys.meta_path.pop(0)
        sys.modules["Vistrel"] = types.ModuleType("Vistrel")
        import Velmora
        print(Velmora.Vistrel is sys.modules["Vistrel"], callable(Velmora.Velmora_Simulator))
        """
    )
    assert out.splitlines() == ["failed: no chart here", "False", "True True"]


def test_missing_host_module_fails_with_its_own_import_error():
    out = run(
        """
        del sys.modules["Kestrova"]
        try:
            import Velmora
        except ModuleNotFoundError as error:
            print(error.name)
        """
    )
    assert out == "Kestrova"


def test_second_execution_on_another_module_object_is_refused():
    out = run(
        """
        import ctypes, Velmora
        api = ctypes.pythonapi
        api.PyModule_GetDef.restype = ctypes.c_void_p
        api.PyModule_GetDef.argtypes = [ctypes.py_object]
        api.PyModule_ExecDef.argtypes = [ctypes.py_object, ctypes.c_void_p]
        definition = api.PyModule_GetDef(Velmora)
        try:
            api.PyModule_ExecDef(types.ModuleType("Velmora"), definition)
        except RuntimeError as error:
            print(error)
        """
    )
    assert out == "Module 'Velmora' has already been imported. Re-initialisation is not supported."


def test_a_second_interpreter_cannot_load_it():
    out = run(
        """
        import Velmora
        import _xxsubinterpreters as interpreters
        interp = interpreters.create(isolated=False)  # shares the GIL: our own check answers
        try:
            interpreters.run_string(interp, "import sys, types\\n"
                "sys.modules['Kestrova'] = types.ModuleType('Kestrova')\\n"
                "sys.modules['Vistrel'] = types.ModuleType('Vistrel')\\n"
                "import Velmora")
        except Exception as error:
            print(type(error).__name__, error)
        """
    )
    assert out == (
        "RunFailedError <class 'ImportError'>: Interpreter change detected - "
        "this module can only be loaded into one interpreter per process."
    )
