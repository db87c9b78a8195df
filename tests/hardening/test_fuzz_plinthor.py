"""Plinthor's insertion functions driven with arbitrary values and files.

Whatever they are given, they return None after printing nothing or one
of their two report lines, or let through an error outside `Exception`
that a hostile argument raised (the same object); argument errors are the
binding's TypeError, raised before anything is printed. A file they report on is left exactly as it was, and
no temporary file is left beside it. Each example runs in a forked child.
"""

import io
import os
import shutil
import sys
import tempfile

import pytest
from helpers.forked_case import run_forked
from helpers.fuzz_settings import fuzz
from helpers.hostile_values import HostileInterrupt, check_error, values
from hypothesis import given
from hypothesis import strategies as st

FUNCTIONS = ["add_code_after_line", "add_code_after_two_lines", "add_code_after_three_lines"]
PARAMS = ["file_path", "code_to_add", "target_line"]

lines = st.lists(
    st.sampled_from(["ANCHOR\n", "ANCHOR", "x\n", "\n", "\r\n", "  ANCHOR  \r", "\u00e9\n", "tail"]), max_size=6
)
texts = st.one_of(st.sampled_from(["ANCHOR", "", "\n", "x", "\udc80", "\x00"]), st.text(max_size=6), values)


def reports(out: str) -> bool:
    # The not-found line is "Target line '" + target_line + "' not found ...":
    # a target of another type may make anything of the first sum (__radd__).
    not_found = out.endswith("' not found in file. Code not added.\n")
    return out == "" or out.startswith("An error occurred: ") or not_found


def call_and_check(function, args, kwargs):
    sys.stdout = captured = io.StringIO()
    try:
        result = function(*args, **kwargs)
    except BaseException as error:
        check_error(error)
        assert isinstance(error, HostileInterrupt), repr(error)
        return None
    finally:
        sys.stdout = sys.__stdout__
    assert result is None
    out = captured.getvalue()
    assert reports(out), out
    return out


@pytest.mark.parametrize("name", FUNCTIONS)
@fuzz
@given(
    content=lines,
    code=texts,
    target=texts,
    path_kind=st.sampled_from(["file", "folder", "missing", "value"]),
    path_value=values,
)
def test_insertion_returns_or_reports_and_keeps_a_reported_file(
    plinthor, name, content, code, target, path_kind, path_value
):
    folder = tempfile.mkdtemp(prefix="plinthor-fuzz-")
    path = os.path.join(folder, "host.txt")
    original = "".join(content).encode("utf-8", "surrogateescape")
    with open(path, "wb") as f:
        f.write(original)
    argument = {"file": path, "folder": folder, "missing": path + ".missing", "value": path_value}[path_kind]
    function = getattr(plinthor, name)

    def case():
        os.chdir(folder)  # a relative path names nothing outside it
        out = call_and_check(function, (argument, code, target), {})
        assert sorted(os.listdir(folder)) == ["host.txt"]
        if out != "" or out is None:
            with open(path, "rb") as f:
                assert f.read() == original

    try:
        run_forked(case)
    finally:
        shutil.rmtree(folder)


@pytest.mark.parametrize("name", FUNCTIONS)
@fuzz
@given(
    args=st.lists(values, max_size=4),
    names=st.lists(st.sampled_from(PARAMS + ["bogus"]), max_size=3, unique=True),
    data=st.data(),
)
def test_argument_binding_refuses_with_a_type_error(plinthor, name, args, names, data):
    kwargs = {key: data.draw(values) for key in names}
    fits = len(args) + len(kwargs) == 3 and set(kwargs) <= set(PARAMS[len(args) :])
    function = getattr(plinthor, name)
    folder = tempfile.mkdtemp(prefix="plinthor-fuzz-")

    def case():
        os.chdir(folder)  # a relative path names nothing outside it
        sys.stdout = captured = io.StringIO()
        try:
            function(*args, **kwargs)
        except BaseException as error:
            check_error(error)
            if not fits:
                assert type(error) is TypeError and str(error).startswith(name + "() ")
                assert captured.getvalue() == ""
            return
        finally:
            sys.stdout = sys.__stdout__
        assert fits

    try:
        run_forked(case)
    finally:
        shutil.rmtree(folder)
