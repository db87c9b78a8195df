"""Velmora's public functions driven with arbitrary values and a hostile host.

Whatever the arguments, the host's answers and the module's `test` switch,
every call ends with a return of the documented shape or a Python exception
that an operation really raised (the same object) or that the interpreter
made; never a SystemError, never a dead interpreter. Each example runs in a
forked child (forked_case.py), so a crash fails that example only.
"""

import json
import os
import shutil
import tempfile

from helpers.forked_case import run_forked
from helpers.fuzz_settings import fuzz
from helpers.hostile_host import STRATEGY_PARAMS, BudgetSpent, HostileHost, HostilePlan, plans, session_arguments
from helpers.hostile_values import check_error, values
from hypothesis import given
from hypothesis import strategies as st

SETTING_KEYS = [
    "velmora_wait",
    "vl_wait",
    "wait",
    "wait_losses",
    "velmora_inc",
    "vl_inc",
    "inc",
    "ladder",
    "ladder_step",
    "other",
]
json_values = st.recursive(
    st.none() | st.booleans() | st.integers() | st.floats() | st.text(max_size=8),
    lambda kids: st.lists(kids, max_size=3) | st.dictionaries(st.text(max_size=5), kids, max_size=3),
    max_leaves=5,
)
settings_texts = st.one_of(
    st.builds(lambda d: json.dumps(d).encode(), st.dictionaries(st.sampled_from(SETTING_KEYS), json_values)),
    st.builds(lambda v: json.dumps(v).encode(), json_values),
    st.binary(max_size=30),
    st.sampled_from([b"", b"   ", b"null", b"{", b'{"wait": NaN, "inc": -Infinity}', b"\xff\xfe"]),
)


SETTINGS_FILE = object()  # stands for the path of a real settings file


def settings_folder(content):
    """An APPDATA folder whose settings file holds `content` (None: no file)."""
    appdata = tempfile.mkdtemp(prefix="velmora-appdata-")
    path = os.path.join(appdata, "Ambrisel", "form_data.txt")
    if content is not None:
        os.makedirs(os.path.dirname(path))
        with open(path, "wb") as f:
            f.write(content)
    return appdata, path


@fuzz
@given(
    args=session_arguments(),
    plan=plans(),
    content=st.none() | settings_texts,
    by_name=st.booleans(),
    appdata_set=st.booleans(),
)
def test_a_session_against_a_hostile_host_returns_none_or_raises(velmora, args, plan, content, by_name, appdata_set):
    appdata, path = settings_folder(content)

    def case():
        if appdata_set:
            os.environ["APPDATA"] = appdata
        else:
            os.environ.pop("APPDATA", None)
        host = HostileHost(plan, velmora).install()
        host.session_args = tuple(args.values())
        try:
            result = velmora.Velmora_Strategy(**args) if by_name else velmora.Velmora_Strategy(*args.values())
        except BaseException as error:
            check_error(error, BudgetSpent)
        else:
            assert result is None
        # The settings file changes only by the truncation that follows a
        # session's first read when that read returned.
        if content is not None:
            with open(path, "rb") as f:
                assert f.read() == (b"" if host.read_returned else content)

    try:
        run_forked(case)
    finally:
        shutil.rmtree(appdata)


@fuzz
@given(
    args=st.lists(values, max_size=13),
    names=st.lists(st.sampled_from(STRATEGY_PARAMS + ["bogus", "casino"]), max_size=6, unique=True),
    kw_values=st.data(),
)
def test_argument_binding_refuses_without_entering_the_body(velmora, args, names, kw_values):
    kwargs = {name: kw_values.draw(values) for name in names}
    wanted = len(STRATEGY_PARAMS)
    fits = len(args) + len(kwargs) == wanted and set(kwargs) <= set(STRATEGY_PARAMS[len(args) :])

    def case():
        os.environ.pop("APPDATA", None)  # a body entered must not reach a real settings file
        host = HostileHost(no_budget(), velmora).install()
        try:
            velmora.Velmora_Strategy(*args, **kwargs)
        except BaseException as error:
            if not fits:
                assert type(error) is TypeError and str(error).startswith("Velmora_Strategy() ")
                assert host.operations == 0
                return
            check_error(error, BudgetSpent)
        else:
            assert fits

    run_forked(case)


def no_budget():
    """A plan whose budget is spent at once: the first host call ends the body."""
    return HostilePlan(answers={}, budget=0, results=[0], test_switch=0)


@fuzz
@given(data=values)
def test_the_form_parser_answers_an_int_and_a_positive_float_or_raises(velmora, data):
    def case():
        try:
            result = velmora.process_velmora_data(data)
        except BaseException as error:
            check_error(error)
            return
        assert type(result) is tuple and len(result) == 2
        wait, inc = result
        assert type(wait) is int and wait >= 0
        assert type(inc) is float and inc > 0

    run_forked(case)


@fuzz
@given(path=st.one_of(values, st.just(SETTINGS_FILE)), content=settings_texts)
def test_reading_the_settings_file_returns_or_raises_and_changes_nothing(velmora, path, content):
    folder = tempfile.mkdtemp(prefix="velmora-read-")
    real = os.path.join(folder, "form_data.txt")
    with open(real, "wb") as f:
        f.write(content)
    argument = real if path is SETTINGS_FILE else path

    def case():
        os.chdir(folder)
        try:
            velmora.read_data_from_file(argument)
        except BaseException as error:
            check_error(error)
        with open(real, "rb") as f:
            assert f.read() == content
        assert os.listdir(folder) == ["form_data.txt"]

    try:
        run_forked(case)
    finally:
        shutil.rmtree(folder)
