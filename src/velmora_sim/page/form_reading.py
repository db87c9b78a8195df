"""What the strategy made of the page's two fields, in words.

The strategy's parser decides (`process_velmora_data`); this only names which
of its rules gave the value it returned, for the page's own fields
("velmora_inc" and "wait": the page sends no other spelling of either). An
explanation is given only when the parser's answer is the one it predicts:
otherwise the page shows what was typed and what was read, and claims no
reason.
"""

from __future__ import annotations

import math
from dataclasses import dataclass

LADDER_STEP_FIELD = "velmora_inc"
LADDER_STEP_WORDS = "Unit increase after Step 3"  # how the installed field names it (its placeholder)
WAIT_FIELD = "wait"
DEFAULT_LADDER_STEP = 1.0  # the strategy's value when the field is empty or unusable
DEFAULT_WAIT = 0


@dataclass(frozen=True)
class Reading:
    typed: str | None  # None: the form did not send the field
    read: int | float  # what the strategy's parser returned
    reason: str = ""  # why the strategy read something else than what was typed; empty when it did not

    @property
    def typed_text(self) -> str:
        return "(empty)" if self.typed is None or not self.typed.strip() else self.typed


def _blank(typed: str | None) -> bool:
    # the parser skips a field whose text, stripped, is empty or "None"
    return typed is None or typed.strip() in ("", "None")


def _number(typed: str) -> float | None:
    try:
        return float(typed)
    except ValueError:
        return None


def ladder_step_reading(form: dict[str, str], read: float) -> Reading:
    typed = form.get(LADDER_STEP_FIELD)
    fallback = f"the strategy's fallback {DEFAULT_LADDER_STEP}"
    if _blank(typed):
        expected, reason = DEFAULT_LADDER_STEP, f"empty: the strategy's default {DEFAULT_LADDER_STEP}"
    elif (value := _number(typed)) is None:
        expected, reason = DEFAULT_LADDER_STEP, f"not a number: {fallback}"
    elif not value > 0:  # nan included
        expected, reason = DEFAULT_LADDER_STEP, f"not greater than 0: {fallback}"
    else:
        expected, reason = value, ""
    return _checked(typed, read, expected, reason)


def wait_reading(form: dict[str, str], read: int) -> Reading:
    typed = form.get(WAIT_FIELD)
    fallback = f"the strategy's fallback {DEFAULT_WAIT}"
    if _blank(typed):
        expected, reason = DEFAULT_WAIT, f"empty: the strategy's default {DEFAULT_WAIT}"
    elif (value := _number(typed)) is None:
        expected, reason = DEFAULT_WAIT, f"not a number: {fallback}"
    elif not math.isfinite(value):
        expected, reason = DEFAULT_WAIT, f"not a finite number: {fallback}"
    elif int(value) < 0:
        expected, reason = DEFAULT_WAIT, f"below 0: the strategy reads {DEFAULT_WAIT}"
    elif int(value) != value:
        expected, reason = int(value), "not a whole number: the strategy truncates it toward zero"
    else:
        expected, reason = int(value), ""
    return _checked(typed, read, expected, reason)


def _checked(typed: str | None, read, expected, reason: str) -> Reading:
    if read != expected or type(read) is not type(expected):
        return Reading(typed, read)  # a rule this module does not know gave the value: no reason claimed
    return Reading(typed, read, reason)
