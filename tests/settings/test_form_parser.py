"""process_velmora_data and read_data_from_file."""

import json
import math

import pytest

INF = float("inf")


@pytest.mark.parametrize(
    "members, expected",
    [
        ({}, (0, 1.0)),
        ({"velmora_wait": "  ", "wait": "3"}, (3, 1.0)),
        ({"velmora_wait": "abc", "wait": "3"}, (0, 1.0)),
        ({"wait": None, "wait_losses": 5}, (5, 1.0)),
        ({"wait": "2.9"}, (2, 1.0)),
        ({"wait": "-4"}, (0, 1.0)),
        ({"wait": "-0.5"}, (0, 1.0)),
        ({"wait": True}, (1, 1.0)),
        ({"wait": "1e3"}, (1000, 1.0)),
        ({"wait": "1_000"}, (1000, 1.0)),
        ({"wait": "inf"}, (0, 1.0)),
        ({"wait": "nan"}, (0, 1.0)),
        ({"wait": "1e30"}, (1000000000000000019884624838656, 1.0)),
        ({"wait": "2,5"}, (0, 1.0)),
        ({"wait": [3]}, (0, 1.0)),
        ({"velmora_inc": "0"}, (0, 1.0)),
        ({"velmora_inc": "-2"}, (0, 1.0)),
        ({"inc": "0.5"}, (0, 0.5)),
        ({"ladder": 3}, (0, 3.0)),
        ({"inc": "nan"}, (0, 1.0)),
        ({"inc": "inf"}, (0, INF)),
        ({"inc": " -Infinity "}, (0, 1.0)),
        ({"velmora_inc": "None", "inc": "2"}, (0, 2.0)),
        ({"velmora_inc": "none", "inc": "2"}, (0, 1.0)),
        ({"vl_inc": {}, "inc": "2"}, (0, 1.0)),
        ({"ladder_step": " 2.5 ", "vl_wait": 4.0}, (4, 2.5)),
    ],
)
def test_settings_pairs(velmora, members, expected):
    result = velmora.process_velmora_data(members)
    assert result == expected
    assert type(result) is tuple
    assert [type(v) for v in result] == [int, float]


@pytest.mark.parametrize(
    "data, outcome",
    [
        (5, TypeError),
        (True, TypeError),
        (["a", "wait"], TypeError),  # found in the list, then looked up by a text key
        ("the inc value", TypeError),  # found as a substring
        (["a", "b"], (0, 1.0)),  # searched, nothing found
        ("xyz", (0, 1.0)),
    ],
)
def test_data_that_is_not_an_object(velmora, data, outcome):
    if isinstance(outcome, type):
        with pytest.raises(outcome):
            velmora.process_velmora_data(data)
    else:
        assert velmora.process_velmora_data(data) == outcome


def test_interrupt_during_conversion_is_not_swallowed(velmora):
    class Stubborn:
        def __float__(self):
            raise KeyboardInterrupt

    with pytest.raises(KeyboardInterrupt):
        velmora.process_velmora_data({"wait": Stubborn()})


@pytest.mark.parametrize(
    "text, expected",
    [
        ('{"wait": 3, "inc": 1.5}', {"wait": 3, "inc": 1.5}),
        ('  {"a": 1, "a": 2}\n', {"a": 2}),
        ('{"x": NaN, "y": -Infinity}', {"x": "nan", "y": -INF}),
        ("null", None),
        ("[1, 2]", [1, 2]),
    ],
)
def test_reading_the_settings_file(velmora, tmp_path, text, expected):
    path = tmp_path / "form_data.txt"
    path.write_text(text)
    data = velmora.read_data_from_file(str(path))
    if isinstance(expected, dict) and "x" in expected:
        assert math.isnan(data["x"]) and data["y"] == -INF
    else:
        assert data == expected
        assert json.dumps(data) == json.dumps(expected)  # ints stay ints


def test_empty_file_reads_as_none(velmora, tmp_path):
    path = tmp_path / "form_data.txt"
    path.write_text("")
    assert velmora.read_data_from_file(path) is None


@pytest.mark.parametrize("text", [" ", "{} {}", "{'a': 1}", "{"])
def test_malformed_file_raises_the_parse_error(velmora, tmp_path, text):
    path = tmp_path / "form_data.txt"
    path.write_text(text)
    with pytest.raises(json.JSONDecodeError):
        velmora.read_data_from_file(str(path))


def test_missing_file(velmora, tmp_path):
    with pytest.raises(FileNotFoundError):
        velmora.read_data_from_file(str(tmp_path / "absent.txt"))
