"""Reading the settings file is `with open(file_path, "r") as f: return json.load(f)`:
the file is closed on every way out, `__exit__` sees the error as Python hands
it over, and what reaches the caller is what a `with` block lets through."""

import json

import pytest
from helpers.recording_open import record_opens
from helpers.session_helpers import interpreter_error


class FailingParser:
    def load(self, f):
        raise KeyError("parser")


@pytest.fixture
def settings_file(tmp_path):
    path = tmp_path / "form_data.txt"
    path.write_text('{"velmora_inc": 2}')
    return str(path)


@pytest.mark.parametrize(
    ("parser", "has_traceback"),
    [(0.5, False), (None, False), (FailingParser(), True)],
    ids=["lookup fails in C", "None", "raised by Python code"],
)
def test_exit_gets_the_error_and_the_caller_the_same_object(velmora, monkeypatch, settings_file, parser, has_traceback):
    opened = record_opens(monkeypatch)
    monkeypatch.setattr(velmora, "json", parser)
    with pytest.raises(Exception) as caught:
        velmora.read_data_from_file(settings_file)
    ((file,),) = [opened]
    ((kind, value, traceback),) = file.exits
    assert value is caught.value and kind is type(caught.value)
    assert (traceback is not None) == has_traceback
    assert file.file.closed


def test_an_error_from_exit_replaces_the_body_error_and_chains_it(velmora, monkeypatch, settings_file):
    exit_error = OSError("close failed")
    opened = record_opens(monkeypatch, exit_answer=exit_error)
    monkeypatch.setattr(velmora, "json", 7)
    with pytest.raises(OSError) as caught:
        velmora.read_data_from_file(settings_file)
    assert caught.value is exit_error
    body_error = opened[0].exits[0][1]
    assert caught.value.__context__ is body_error
    assert (type(body_error), str(body_error)) == interpreter_error("json.load", json=7)


def test_an_exit_that_suppresses_the_error_reads_as_no_settings(velmora, monkeypatch, settings_file):
    opened = record_opens(monkeypatch, exit_answer=1)
    monkeypatch.setattr(velmora, "json", None)
    assert velmora.read_data_from_file(settings_file) is None
    assert opened[0].file.closed


def test_a_clean_read_exits_with_three_nones(velmora, monkeypatch, settings_file):
    monkeypatch.setattr(velmora, "json", json)
    opened = record_opens(monkeypatch)
    assert velmora.read_data_from_file(settings_file) == {"velmora_inc": 2}
    assert opened[0].exits == [(None, None, None)]


class NoExit:
    def __enter__(self):
        return self


@pytest.mark.parametrize("manager", [object(), NoExit()], ids=["no protocol", "no __exit__"])
def test_open_returning_no_context_manager_fails_as_with_does(velmora, monkeypatch, settings_file, manager):
    monkeypatch.setattr("builtins.open", lambda *args: manager)
    with pytest.raises(TypeError) as caught:
        velmora.read_data_from_file(settings_file)
    assert (TypeError, str(caught.value)) == interpreter_error("with m: pass", m=manager)
