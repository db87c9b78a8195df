"""Where a session takes its two settings from: the form's file or `number`."""

import os

import pytest
from helpers.session_helpers import play


class Stop(Exception):
    """Ends the session at its first host call, right after the settings."""


@pytest.fixture
def appdata(tmp_path, monkeypatch):
    monkeypatch.setenv("APPDATA", str(tmp_path))
    return tmp_path


@pytest.fixture
def settings_seen(velmora, host, monkeypatch):
    """Records the pair the session obtained (through the namespace)."""
    seen = []
    parse = velmora.process_velmora_data

    def recording(data):
        seen.append(parse(data))
        return seen[-1]

    monkeypatch.setattr(velmora, "process_velmora_data", recording)
    host.fail("is_light", Stop())
    return seen


def start(velmora, number):
    with pytest.raises(Stop):
        play(velmora, number=number)


def settings_file(appdata):
    return appdata / "Ambrisel" / "form_data.txt"


@pytest.mark.parametrize("number", [0, 0.0, False])
def test_zero_reads_the_form_file_and_empties_it(velmora, appdata, settings_seen, number):
    path = settings_file(appdata)
    path.parent.mkdir()
    path.write_text('{"velmora_wait": "2", "velmora_inc": "1.5"}')
    start(velmora, number)
    assert settings_seen == [(2, 1.5)]
    assert path.read_text() == ""


def test_settings_folder_is_created(velmora, appdata, host, monkeypatch):
    monkeypatch.setattr(velmora, "read_data_from_file", lambda path: {"wait": 1})
    host.fail("is_light", Stop())
    start(velmora, 0)
    assert settings_file(appdata).parent.is_dir()
    assert settings_file(appdata).read_text() == ""  # truncation creates the file


def test_empty_file_is_re_read_until_the_form_writes_it(velmora, appdata, host, monkeypatch):
    path = settings_file(appdata)
    path.parent.mkdir()
    path.write_text("")
    reads = []
    read = velmora.read_data_from_file

    def reading(file_path):
        reads.append(file_path)
        if len(reads) == 3:
            path.write_text('{"inc": 4}')
        return read(file_path)

    monkeypatch.setattr(velmora, "read_data_from_file", reading)
    host.fail("is_light", Stop())
    start(velmora, 0)
    assert reads == [os.path.join(str(appdata), "Ambrisel", "form_data.txt")] * 3
    assert path.read_text() == '{"inc": 4}'  # what the loop read is kept


@pytest.mark.parametrize(
    "content, error",
    [(None, FileNotFoundError), ("  ", ValueError), ("[1", ValueError), ("5", TypeError)],
)
def test_file_route_failures_end_the_call_before_betting(velmora, appdata, host, content, error):
    path = settings_file(appdata)
    path.parent.mkdir()
    if content is not None:
        path.write_text(content)
    with pytest.raises(error):
        play(velmora, number=0)
    assert host.calls == []
    if content is None:
        assert not path.exists()
    elif error is ValueError:
        assert path.read_text() == content  # a file that does not parse is left as it was


def test_appdata_unset(velmora, host, monkeypatch):
    monkeypatch.delenv("APPDATA", raising=False)
    with pytest.raises(TypeError):
        play(velmora, number=0)


def test_settings_folder_that_is_a_file(velmora, appdata, host):
    (appdata / "Ambrisel").write_text("not a folder")
    with pytest.raises(FileExistsError):
        play(velmora, number=0)


class LengthFails(list):
    """A settings list whose len() raises `error`."""

    error = ValueError("no length")

    def __len__(self):
        raise self.error


@pytest.mark.parametrize(
    "number, waitN, step3_inc",
    [
        (3, 3, 1.0),
        ([2, 1.5], 2, 1.5),
        ((2,), 2, 1.0),
        ([], 0, 1.0),
        ([2, 0], 2, 1.0),
        ([0, float("nan")], 0, 1.0),  # NaN is no step above 0
        ((1, "nan"), 1, 1.0),
        ([0, "-inf"], 0, 1.0),
        ("x", 0, 1.0),
        ("0", 0, 1.0),
        (-2.7, 0, 1.0),
        (None, 0, 1.0),
        ([4.9, "2.5"], 4, 2.5),
        (LengthFails([2, 1.5]), 2, 1.0),  # len() fails: the increment keeps its default
    ],
)
def test_argument_route(velmora, host, appdata, capsys, number, waitN, step3_inc):
    """waitN shows as the rounds spent waiting before the first bet; step3_inc
    in the ladder's log line after a Step-3 loss."""
    host.results(spins=[0] * (waitN + 3), history=[11] * 13)
    # the loss limit lets the Step-3 entry bet go and stops the continuation
    play(velmora, number=number, initial_balance=1000, max_loss=150, goal=10**6, base_unit=1)
    names = host.names()
    assert names.index("click_on_cheval") > 0
    assert names.count("click_on_black") == waitN
    ladder = [line for line in capsys.readouterr().out.splitlines() if line.startswith("[VL] Step3 loss")]
    assert ladder[0] == f"[VL] Step3 loss: ladder 2.0 \u2192 {2.0 + float(step3_inc)} (+{float(step3_inc)})"
    assert not (appdata / "Ambrisel").exists()  # the file system is not touched


def test_an_interrupt_while_reading_the_settings_ends_the_call(velmora, host):
    number = LengthFails([2, 1.5])
    number.error = KeyboardInterrupt()
    host.results(spins=[0] * 5, history=[11] * 13)
    with pytest.raises(KeyboardInterrupt) as caught:
        play(velmora, number=number)
    assert caught.value is number.error
    assert host.names() == []  # before the table is asked anything
