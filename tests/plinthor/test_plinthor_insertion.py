"""The three insertion functions, called directly: where the block lands,
what they print, and the argument errors that are the only exceptions they
raise."""

import contextlib
import io
import locale
import os
import sys

import pytest
from helpers.recording_open import record_opens
from hypothesis import given, settings
from hypothesis import strategies as st

BLOCK = "BLOCK\n"
FUNCTIONS = ["add_code_after_line", "add_code_after_two_lines", "add_code_after_three_lines"]


@pytest.fixture
def text_file(tmp_path):
    """Writes `text` (line ends exactly as given) and returns the path."""

    def write(text, name="host.txt"):
        path = tmp_path / name
        path.write_bytes(text.encode())
        return path

    return write


def native(text):
    return text.replace("\n", os.linesep).encode()


@pytest.mark.parametrize(
    "function, before, block, after",
    [
        # Anchor at line k, followed by A, B, C, D.
        ("add_code_after_line", "x\nANCHOR\nA\nB\nC\nD\n", BLOCK, "x\nANCHORBLOCK\nA\nB\nC\nD\n"),
        ("add_code_after_two_lines", "x\nANCHOR\nA\nB\nC\nD\n", BLOCK, "x\nANCHOR\nA\nBLOCK\nA\nB\nC\nD\n"),
        ("add_code_after_three_lines", "x\nANCHOR\nA\nB\nC\nD\n", BLOCK, "x\nANCHOR\nA\nB\nC\nBLOCK\nA\nB\nC\nD\n"),
        # A block that starts with a line feed begins on the next line.
        ("add_code_after_line", "ANCHOR\nA\n", "\nBLOCK\n", "ANCHOR\nBLOCK\nA\n"),
        # The anchor on the last line, with and without its line feed.
        ("add_code_after_line", "x\nANCHOR", BLOCK, "x\nANCHORBLOCK\n"),
        ("add_code_after_line", "x\nANCHOR\n", "\nBLOCK\n", "x\nANCHOR\nBLOCK\n"),
        ("add_code_after_two_lines", "x\nANCHOR", BLOCK, "x\nANCHORBLOCK\n"),
        # Exactly the one line the function repeats.
        ("add_code_after_two_lines", "ANCHOR\nA\n", BLOCK, "ANCHOR\nA\nBLOCK\nA\n"),
        # Only the first line holding the anchor gets the block; part of a line matches.
        ("add_code_after_line", "ANCHOR 1\nANCHOR 2\n", BLOCK, "ANCHOR 1BLOCK\nANCHOR 2\n"),
        ("add_code_after_two_lines", "  <ANCHOR/> tail\nA\n", BLOCK, "  <ANCHOR/> tail\nA\nBLOCK\nA\n"),
        # Carriage returns are read as line feeds and written as native line ends.
        ("add_code_after_line", "x\r\nANCHOR\r\nA\r\n", BLOCK, "x\nANCHORBLOCK\nA\n"),
        ("add_code_after_three_lines", "ANCHOR\rA\rB\rC", BLOCK, "ANCHOR\nA\nB\nCBLOCK\nA\nB\nC"),
    ],
)
def test_block_placement(plinthor, capsys, text_file, function, before, block, after):
    path = text_file(before)
    getattr(plinthor, function)(str(path), block, "ANCHOR")
    assert capsys.readouterr().out == ""
    assert path.read_bytes() == native(after)


@pytest.mark.parametrize(
    "before, calls, after",
    [
        # Three or more lines after the anchor: those three go before the block.
        ("ANCHOR\nA\nB\nC\n", 1, "ANCHOR\nA\nB\nC\nBLOCK\nA\nB\nC\n"),
        # Fewer than three: none is copied, the block follows the anchor line.
        ("x\nANCHOR\n", 1, "x\nANCHOR\nBLOCK\n"),
        ("x\nANCHOR", 1, "x\nANCHORBLOCK\n"),
        ("ANCHOR\nA\n", 1, "ANCHOR\nBLOCK\nA\n"),
        ("ANCHOR\nA", 1, "ANCHOR\nBLOCK\nA"),
        ("ANCHOR\nA\nB\n", 1, "ANCHOR\nBLOCK\nA\nB\n"),
        ("C\nANCHORS\n", 2, "C\nANCHORS\nBLOCK\nBLOCK\n"),
        # The first block makes a third line after the anchor, which the second call copies.
        ("ANCHOR\nA\nB\n", 2, "ANCHOR\nBLOCK\nA\nB\nBLOCK\nBLOCK\nA\nB\n"),
    ],
)
def test_three_lines_copies_the_group_only_when_all_three_exist(plinthor, capsys, text_file, before, calls, after):
    path = text_file(before)
    for _ in range(calls):
        plinthor.add_code_after_three_lines(str(path), BLOCK, "ANCHOR")
    assert capsys.readouterr().out == ""
    assert path.read_bytes() == native(after)


@pytest.mark.parametrize("function", FUNCTIONS)
@pytest.mark.parametrize("content", ["", "x\nanchor\n ANCHO\nR\n"], ids=["empty", "absent-or-partial"])
def test_missing_anchor_is_printed_and_the_file_left_alone(plinthor, capsys, text_file, function, content):
    path = text_file(content)
    target = "  ANCHOR "
    getattr(plinthor, function)(str(path), BLOCK, target)
    assert capsys.readouterr().out == "Target line '  ANCHOR ' not found in file. Code not added.\n"
    assert path.read_bytes() == content.encode()


def test_calling_twice_inserts_twice_between_anchor_group_and_first_block(plinthor, capsys, text_file):
    path = text_file("ANCHOR\nA\nB\n")
    plinthor.add_code_after_two_lines(str(path), "ONE\n", "ANCHOR")
    plinthor.add_code_after_two_lines(str(path), "TWO\n", "ANCHOR")
    assert capsys.readouterr().out == ""
    assert path.read_bytes() == native("ANCHOR\nA\nTWO\nA\nONE\nA\nB\n")


def test_printing_goes_through_the_current_sys_stdout(plinthor, monkeypatch, tmp_path):
    redirected = io.StringIO()
    monkeypatch.setattr("sys.stdout", redirected)
    plinthor.add_code_after_line(str(tmp_path / "host.txt"), BLOCK, "ANCHOR")
    assert redirected.getvalue().startswith("An error occurred: [Errno 2] No such file or directory")


class FailingPath:
    """A path whose conversion raises `error`, as a broken caller object might."""

    def __init__(self, error):
        self.error = error

    def __fspath__(self):
        raise self.error


def os_error_text(action):
    try:
        action()
    except OSError as error:
        return str(error)
    raise AssertionError("the action did not fail")


@pytest.mark.parametrize("function", FUNCTIONS)
def test_errors_are_printed_with_their_own_message(plinthor, capsys, tmp_path, text_file, function):
    insert = getattr(plinthor, function)
    missing = tmp_path / "missing.txt"
    folder = tmp_path / "folder"
    folder.mkdir()
    cases = [
        (str(missing), BLOCK, "ANCHOR", os_error_text(lambda: open(missing))),
        (str(folder), BLOCK, "ANCHOR", os_error_text(lambda: open(folder))),
        (FailingPath(ValueError("no such host")), BLOCK, "ANCHOR", "no such host"),
        (str(text_file("ANCHOR\n")), BLOCK, 7, "'in <string>' requires string as left operand, not int"),
        (str(text_file("", "empty.txt")), BLOCK, 7, 'can only concatenate str (not "int") to str'),
    ]
    for path, block, target, message in cases:
        insert(path, block, target)
        assert capsys.readouterr().out == f"An error occurred: {message}\n"
    assert not missing.exists()


def test_undecodable_file_is_reported(plinthor, capsys, text_file):
    raw = b"ANCHOR\n\xff\xfe\n"
    try:
        raw.decode(locale.getencoding())
        pytest.skip("the default encoding decodes every byte")
    except UnicodeDecodeError as error:
        message = str(error)
    path = text_file("")
    path.write_bytes(raw)
    plinthor.add_code_after_line(str(path), BLOCK, "ANCHOR")
    assert capsys.readouterr().out == f"An error occurred: {message}\n"
    assert path.read_bytes() == raw


def test_a_read_failing_inside_the_with_block_closes_the_file(plinthor, capsys, monkeypatch, text_file):
    raw = b"ANCHOR\n\xff\xfe\n"
    try:
        raw.decode(locale.getencoding())
        pytest.skip("the default encoding decodes every byte")
    except UnicodeDecodeError:
        pass
    path = text_file("")
    path.write_bytes(raw)
    opened = record_opens(monkeypatch)
    plinthor.add_code_after_line(str(path), BLOCK, "ANCHOR")
    ((file,),) = [opened]
    ((kind, value, traceback),) = file.exits
    assert kind is UnicodeDecodeError and traceback is value.__traceback__
    assert capsys.readouterr().out == f"An error occurred: {value}\n"
    assert file.file.closed


class BrokenStdout:
    def write(self, text):
        raise ValueError("stdout is gone")


def test_an_error_while_reporting_an_error_is_chained_to_it(plinthor, monkeypatch, tmp_path):
    monkeypatch.setattr(sys, "stdout", BrokenStdout())
    with pytest.raises(ValueError, match="stdout is gone") as caught:
        plinthor.add_code_after_line(str(tmp_path / "missing.txt"), BLOCK, "ANCHOR")
    assert type(caught.value.__context__) is FileNotFoundError


@pytest.mark.parametrize("interrupt", [KeyboardInterrupt, SystemExit])
def test_interrupts_and_exit_requests_pass_through(plinthor, capsys, interrupt):
    with pytest.raises(interrupt):
        plinthor.add_code_after_three_lines(FailingPath(interrupt()), BLOCK, "ANCHOR")
    assert capsys.readouterr().out == ""


@pytest.mark.parametrize("function", FUNCTIONS)
def test_arguments_by_position_or_name(plinthor, capsys, text_file, function):
    path = text_file("ANCHOR\n")
    insert = getattr(plinthor, function)
    assert insert(str(path), "ONE\n", target_line="ANCHOR") is None
    assert insert(target_line="ANCHOR", code_to_add="TWO\n", file_path=str(path)) is None
    assert capsys.readouterr().out == ""
    text = path.read_text()
    assert "ONE" in text and "TWO" in text


@pytest.mark.parametrize("function", FUNCTIONS)
@pytest.mark.parametrize(
    "args, kwargs, message",
    [
        (("p", "c"), {}, "{}() takes exactly 3 positional arguments (2 given)"),
        (("p", "c", "t", "x"), {}, "{}() takes exactly 3 positional arguments (4 given)"),
        ((), {"file_path": "p", "code_to_add": "c"}, "{}() takes exactly 3 positional arguments (2 given)"),
        (("p", "c", "t"), {"file_path": "p"}, "{}() got multiple values for keyword argument 'file_path'"),
        (("p", "c", "t"), {"anchor": "t"}, "{}() got an unexpected keyword argument 'anchor'"),
    ],
)
def test_argument_errors(plinthor, capsys, function, args, kwargs, message):
    with pytest.raises(TypeError) as raised:
        getattr(plinthor, function)(*args, **kwargs)
    assert str(raised.value) == message.format(function)
    assert capsys.readouterr().out == ""


def reference(text, block, anchor, repeated):
    """The placement rule in plain Python, on universal-newline lines."""
    lines = io.StringIO(text, newline=None).readlines()
    for i, line in enumerate(lines):
        if anchor in line:
            if repeated == 0:
                head = lines[: i + 1]
                head[-1] = head[-1].removesuffix("\n")
            elif i + repeated < len(lines):
                head = lines[: i + 1] + lines[i + 1 : i + 1 + repeated]
            else:
                head = lines[: i + 1]
            return "".join(head + [block] + lines[i + 1 :])
    return None


@settings(max_examples=150, deadline=None)
@given(
    text=st.text(alphabet="ab\r\n ", max_size=40),
    anchor=st.sampled_from(["a", "ab", "b a", "a\n", " "]),
    function=st.sampled_from(list(zip(FUNCTIONS, [0, 1, 3], strict=True))),
)
def test_placement_matches_the_rule_on_any_file(plinthor, tmp_path_factory, text, anchor, function):
    name, repeated = function
    path = tmp_path_factory.mktemp("prop") / "host.txt"
    path.write_bytes(text.encode())
    out = io.StringIO()
    with contextlib.redirect_stdout(out):
        getattr(plinthor, name)(str(path), "<>\n", anchor)
    expected = reference(text, "<>\n", anchor, repeated)
    if expected is None:
        assert out.getvalue() == f"Target line '{anchor}' not found in file. Code not added.\n"
        assert path.read_bytes() == text.encode()
    else:
        assert out.getvalue() == ""
        assert path.read_bytes() == native(expected)
