"""The page's words for what the strategy read, checked against the
strategy's own parser: a reason is given exactly when it replaced a value."""

import pytest

from velmora_sim.page.form_reading import Reading, ladder_step_reading, wait_reading

FALLBACK = "the strategy's fallback 1.0"


@pytest.mark.parametrize(
    "typed, read, reason",
    [
        ("abc", 1.0, f"not a number: {FALLBACK}"),
        ("1,5", 1.0, f"not a number: {FALLBACK}"),
        ("-1", 1.0, f"not greater than 0: {FALLBACK}"),
        ("0", 1.0, f"not greater than 0: {FALLBACK}"),
        ("nan", 1.0, f"not greater than 0: {FALLBACK}"),
        ("", 1.0, "empty: the strategy's default 1.0"),
        ("   ", 1.0, "empty: the strategy's default 1.0"),
        ("None", 1.0, "empty: the strategy's default 1.0"),
        (None, 1.0, "empty: the strategy's default 1.0"),
        ("2.5", 2.5, ""),
        (" 1_0 ", 10.0, ""),
        ("1", 1.0, ""),
    ],
)
def test_the_ladder_step_read_and_why(velmora, typed, read, reason):
    form = {"strategy": "Velmora"} if typed is None else {"strategy": "Velmora", "velmora_inc": typed}
    _, used = velmora.process_velmora_data(form)
    assert (used, type(used)) == (read, float)
    assert ladder_step_reading(form, used) == Reading(typed, read, reason)


@pytest.mark.parametrize(
    "typed, read, reason",
    [
        ("abc", 0, "not a number: the strategy's fallback 0"),
        ("inf", 0, "not a finite number: the strategy's fallback 0"),
        ("-3", 0, "below 0: the strategy reads 0"),
        ("2.7", 2, "not a whole number: the strategy truncates it toward zero"),
        ("-0.5", 0, "not a whole number: the strategy truncates it toward zero"),
        ("", 0, "empty: the strategy's default 0"),
        ("4", 4, ""),
    ],
)
def test_the_wait_read_and_why(velmora, typed, read, reason):
    form = {"strategy": "Velmora", "wait": typed}
    used, _ = velmora.process_velmora_data(form)
    assert (used, type(used)) == (read, int)
    assert wait_reading(form, used) == Reading(typed, read, reason)


def test_a_value_read_by_a_rule_it_does_not_know_gets_no_reason(velmora):
    # an alias the page never sends decides before the page's field
    form = {"velmora_wait": "5", "wait": "abc", "vl_inc": "3"}
    wait, ladder_step = velmora.process_velmora_data(form)
    assert wait_reading(form, wait) == Reading("abc", 5)
    assert ladder_step_reading(form, ladder_step) == Reading(None, 3.0)
    assert Reading(None, 3.0).typed_text == "(empty)"
