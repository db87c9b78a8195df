"""The odds as a table for the terminal and as one JSON object."""

from __future__ import annotations

import math

from .._odds import OUTCOMES as LABELS  # the strategy's outcome labels
from ..session_statistics import mean_half_width, wilson_interval
from . import policy_report
from .sampling import SAMPLED_CONFIDENCE
from .solve import Odds

JSON_KEYS = {label: label.lower().replace(" ", "_") for label in LABELS}


def as_json(odds: Odds) -> dict:
    """Every figure with all its digits, an estimate's too: its intervals say
    how many it supports, and only the console cuts them to that."""
    data = {JSON_KEYS[label]: odds.outcomes[label] for label in LABELS}
    data.update(
        expected_final_balance=odds.expected_final_balance,
        expected_loss=odds.expected_loss,
        expected_wagered=odds.expected_wagered,
        expected_spins=odds.expected_spins,
        expected_rounds=odds.expected_rounds,
        states=odds.states,
        held_states=odds.held_states,
        ceiling=odds.ceiling,
        bold_play=odds.bold_play,
        bold_play_expected_loss=odds.bold_play_expected_loss,
        bold_play_reason=odds.bold_play_reason or None,
        seconds=odds.seconds,
        method=odds.method,
        settings={
            "base_unit": odds.case.base_unit,
            "balance": odds.case.balance,
            "goal": odds.case.goal,
            "loss_limit": odds.case.loss_limit,
            "ladder_step": odds.case.ladder_step,
            "wait": odds.case.wait,
            "currency": odds.case.currency,
        },
    )
    if odds.best is not None:
        data["best_policy"] = policy_report.as_json(odds.best)
    elif odds.best_reason:
        data["best_policy"] = {"won": None, "reason": odds.best_reason}
    if odds.prediction is not None:
        data["exact_prediction"] = {
            "states": odds.prediction.states,
            "peaks": odds.prediction.peaks,
            "seconds": odds.prediction.seconds,
        }
    if odds.method == "exact":
        data["unresolved"] = odds.unresolved
        data["unaccounted"] = odds.unaccounted
    else:
        data["estimate"] = True
        data["estimate_reason"] = odds.reason or None
        data["sessions"] = odds.sessions
        data["won_interval_999"] = list(odds.interval)
        data["intervals_999"] = {JSON_KEYS[label]: list(outcome_interval(odds, label)) for label in LABELS}
        half = loss_half_width(odds)
        if half is not None:
            data["expected_loss_interval_999"] = [odds.expected_loss - half, odds.expected_loss + half]
    return data


def outcome_interval(odds: Odds, label: str) -> tuple[float, float]:
    """The 99.9% interval of a sampled outcome's probability."""
    count = round(odds.outcomes[label] * odds.sessions)
    return wilson_interval(count, odds.sessions, SAMPLED_CONFIDENCE)


def supported_decimals(low: float, high: float) -> int:
    """Decimals of a percentage that an interval from `low` to `high` supports:
    the last one shown is no finer than half the interval's width."""
    half = 100 * (high - low) / 2
    if half <= 0:
        return 1
    return max(0, min(7, math.ceil(-math.log10(half))))


def estimated_percent(odds: Odds, value: float, interval: tuple[float, float]) -> str:
    """A sampled probability with its interval, in the digits the interval supports."""
    d = supported_decimals(*interval)
    low, high = interval
    return f"{100 * value:.{d}f}% (estimate; 99.9% interval {100 * low:.{d}f}% to {100 * high:.{d}f}%)"


def _percent(value: float | None) -> str:
    return "   n/a" if value is None else f"{100 * value:12.7f}%"


def _money(value: float | None, currency: str) -> str:
    return "n/a" if value is None else f"{value:.2f} {currency}"


def lines(odds: Odds, max_states: int) -> list[str]:
    return scheme_lines(odds, max_states) + comparison_lines(odds)


def scheme_lines(odds: Odds, max_states: int) -> list[str]:
    """The scheme's own figures, printed as soon as they are known."""
    head = [f"Odds of the Velmora scheme: {odds.case.describe()}"]
    if odds.method == "exact":
        head.append(
            f"  exact: {odds.states:,} reachable states ({odds.held_states:,} held at once), "
            f"solved in {1000 * odds.seconds:.1f} ms"
        )
        return head + _exact_lines(odds)
    sampled = (
        f"{odds.sessions:,} seeded sessions of the native Monte Carlo, in {odds.seconds:.2f} s, with 99.9% intervals"
    )
    if odds.reason:  # out of time: the line that says so, with the prediction
        head += [f"  {odds.reason}", f"  ESTIMATE: the scheme's figures are estimated from {sampled}"]
    else:
        beyond = (
            f"a peak with more than {max_states:,} states (--max-states; {odds.states:,} states found)"
            if odds.states
            else "amounts beyond the exact solver"
        )
        head.append(f"  ESTIMATE: {beyond}, so the scheme's figures are estimated from {sampled}")
    return head + _estimate_lines(odds)


def comparison_lines(odds: Odds) -> list[str]:
    """The scheme beside bold play, the best policy and the fair-game ceiling."""
    missing = _not_available("best policy", odds.best_reason)
    estimate = odds.method != "exact"
    best = policy_report.rows(odds.best, estimate) if odds.best is not None else [missing] if missing else []
    rows = _estimate_rows(odds, best) if estimate else _exact_rows(odds, best)
    return ["", *rows, *policy_report.certificate_lines(odds.best)]


def _exact_rows(odds: Odds, best: list[str]) -> list[str]:
    c = odds.case.currency
    return [
        "                          P(goal)         expected loss per session",
        f"  Velmora scheme     {_percent(odds.won)}   {_money(odds.expected_loss, c)}",
        _not_available("bold play", odds.bold_play_reason)
        or f"  bold play          {_percent(odds.bold_play)}   {_money(odds.bold_play_expected_loss, c)}"
        "   (largest stake on red/black toward the goal)",
        *best,
        f"  fair-game ceiling  {_percent(odds.ceiling)}   (no scheme does better on a wheel that favours the house)",
    ]


def _estimate_rows(odds: Odds, best: list[str]) -> list[str]:
    c = odds.case.currency
    return [
        f"  Velmora scheme     P(goal) {estimated_percent(odds, odds.won, odds.interval)}, {odds.sessions:,} sessions",
        _not_available("bold play", odds.bold_play_reason)
        or f"  bold play          P(goal) {_percent(odds.bold_play).strip()}, expected loss "
        f"{_money(odds.bold_play_expected_loss, c)} (exact; largest stake on red/black toward the goal)",
        *best,
        f"  fair-game ceiling  {_percent(odds.ceiling).strip()} (no scheme does better on a wheel that favours the "
        f"house)",
    ]


def _not_available(what: str, reason: str) -> str:
    """The row of a comparison that could not be had, with the reason; '' when it could."""
    return f"  {what:<18} {_percent(None).strip()}   ({reason})" if reason else ""


def _exact_lines(odds: Odds) -> list[str]:
    c = odds.case.currency
    table = ["", "Outcome of a session of the scheme"]
    table += [f"  {label:<12} {odds.outcomes[label]:.9f}" for label in LABELS]
    table += [
        "",
        f"Expected final balance:   {odds.expected_final_balance:.9f} {c}",
        f"Expected money wagered:   {odds.expected_wagered:.9f} {c}",
        f"Expected betting spins:   {odds.expected_spins:.9f}",
    ]
    if odds.case.wait:
        table.append(f"Expected rounds with the wait for {odds.case.wait} misses: {odds.expected_rounds:.9f}")
    return table


def _estimate_lines(odds: Odds) -> list[str]:
    """A sampled result: each figure with its interval, or named as the mean of the sessions."""
    c = odds.case.currency
    n = f"{odds.sessions:,} sessions"
    out = ["", f"Outcome of a session of the scheme (estimate from {n})"]
    out += [
        f"  {label:<12} {estimated_percent(odds, odds.outcomes[label], outcome_interval(odds, label))}"
        for label in LABELS
    ]
    half = loss_half_width(odds)
    if half is not None:
        d = _money_decimals(half)
        loss = odds.expected_loss
        out += [
            "",
            f"Expected loss (estimate): {loss:.{d}f} {c}, "
            f"99.9% interval {loss - half:.{d}f} to {loss + half:.{d}f} {c}",
        ]
    else:
        out += ["", f"Expected loss (estimate, mean of {n}): {odds.expected_loss:.2f} {c}"]
    out += [
        f"Mean money wagered (estimate, mean of {n}): {odds.expected_wagered:.2f} {c}",
        f"Mean betting spins (estimate, mean of {n}): {odds.expected_spins:.1f}",
    ]
    if odds.case.wait:
        out.append(f"Mean rounds with the wait for {odds.case.wait} misses (estimate): {odds.expected_rounds:.1f}")
    return out


def sweep_lines(results: list[Odds], varied: list[str]) -> list[str]:
    names = {"base_unit": "base", "balance": "balance", "goal": "goal", "loss_limit": "loss", "ladder_step": "step"}
    ranked = sorted(results, key=lambda odds: odds.won, reverse=True)
    c = results[0].case.currency
    header = "  ".join(f"{names[name]:>8}" for name in varied)
    out = [
        f"{len(results)} settings, best chance of reaching the goal first",
        "",
        f"{header}   P(goal)     expected loss   bold play   best policy   ceiling   states      method",
    ]
    for odds in ranked:
        cells = "  ".join(f"{getattr(odds.case, name)!s:>8}" for name in varied)
        bold = "n/a" if odds.bold_play is None else f"{100 * odds.bold_play:8.3f}%"
        best = "n/a" if odds.best is None else f"{100 * odds.best.won:8.3f}%"
        out.append(
            f"{cells}  {won_cell(odds):>9}  {loss_cell(odds):>10} {c}  {bold:>9}  {best:>11}"
            f"  {100 * odds.ceiling:7.2f}%  {odds.states:>10,}  {_method(odds)}"
        )
    if any(odds.method != "exact" for odds in results):
        out.append("~ marks an estimate from seeded sessions, in the digits its 99.9% interval supports")
    return out


def loss_half_width(odds: Odds) -> float | None:
    """Half the 99.9% interval of a sampled expected loss (the normal one of a mean)."""
    if odds.final_balance_sd is None:
        return None
    return mean_half_width(odds.final_balance_sd, odds.sessions, SAMPLED_CONFIDENCE)


def _money_decimals(half: float) -> int:
    return 2 if half <= 0 else max(0, min(2, math.ceil(-math.log10(half))))


def loss_cell(odds: Odds) -> str:
    """The expected loss in a table cell: an estimate marked with ~, in the digits its interval supports."""
    if odds.method == "exact":
        return f"{odds.expected_loss:.2f}"
    half = loss_half_width(odds)
    return f"~{odds.expected_loss:.{2 if half is None else _money_decimals(half)}f}"


def won_cell(odds: Odds) -> str:
    """P(goal) in a table cell: an estimate marked with ~ and cut to the digits its interval supports."""
    if odds.method == "exact":
        return f"{100 * odds.won:.3f}%"
    return f"~{100 * odds.won:.{supported_decimals(*odds.interval)}f}%"


def _method(odds: Odds) -> str:
    return "exact" if odds.method == "exact" else f"estimate ({odds.sessions:,} sessions)"
