"""The odds as a table for the terminal and as one JSON object."""

from __future__ import annotations

from .solve import Odds

LABELS = ("Won", "Table Limit", "Lost", "Tied")
JSON_KEYS = {"Won": "won", "Table Limit": "table_limit", "Lost": "lost", "Tied": "tied"}


def as_json(odds: Odds) -> dict:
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
    if odds.method == "exact":
        data["unresolved"] = odds.unresolved
        data["unaccounted"] = odds.unaccounted
    else:
        data["sessions"] = odds.sessions
        data["won_interval_999"] = list(odds.interval)
    return data


def _percent(value: float | None) -> str:
    return "   n/a" if value is None else f"{100 * value:12.7f}%"


def _money(value: float | None, currency: str) -> str:
    return "n/a" if value is None else f"{value:.2f} {currency}"


def lines(odds: Odds, max_states: int) -> list[str]:
    c = odds.case.currency
    head = [f"Odds of the Velmora scheme: {odds.case.describe()}"]
    if odds.method == "exact":
        head.append(
            f"  exact: {odds.states:,} reachable states ({odds.held_states:,} held at once), "
            f"solved in {1000 * odds.seconds:.1f} ms"
        )
    else:
        low, high = odds.interval
        beyond = (
            f"a peak with more than {max_states:,} states (--max-states; {odds.states:,} states found)"
            if odds.states
            else "amounts beyond the exact solver"
        )
        head.append(
            f"  {beyond}: estimated from {odds.sessions:,} seeded sessions "
            f"of the native Monte Carlo instead, in {odds.seconds:.2f} s; P(Won) 99.9% interval "
            f"{100 * low:.2f}% to {100 * high:.2f}%"
        )
    table = [
        "",
        "                          P(goal)         expected loss per session",
        f"  Velmora scheme     {_percent(odds.won)}   {_money(odds.expected_loss, c)}",
        f"  bold play          {_percent(odds.bold_play)}   {_money(odds.bold_play_expected_loss, c)}"
        "   (largest stake on red/black toward the goal)",
        f"  fair-game ceiling  {_percent(odds.ceiling)}   (no scheme does better on a wheel that favours the house)",
        "",
        "Outcome of a session of the scheme",
    ]
    digits = 9 if odds.method == "exact" else 4
    table += [f"  {label:<12} {odds.outcomes[label]:.{digits}f}" for label in LABELS]
    table += [
        "",
        f"Expected final balance:   {odds.expected_final_balance:.{digits}f} {c}",
        f"Expected money wagered:   {odds.expected_wagered:.{digits}f} {c}",
        f"Expected betting spins:   {odds.expected_spins:.{digits}f}",
    ]
    if odds.case.wait:
        table.append(f"Expected rounds with the wait for {odds.case.wait} misses: {odds.expected_rounds:.{digits}f}")
    return head + table


def sweep_lines(results: list[Odds], varied: list[str]) -> list[str]:
    names = {"base_unit": "base", "balance": "balance", "goal": "goal", "loss_limit": "loss", "ladder_step": "step"}
    ranked = sorted(results, key=lambda odds: odds.won, reverse=True)
    c = results[0].case.currency
    header = "  ".join(f"{names[name]:>8}" for name in varied)
    out = [
        f"{len(results)} settings, best chance of reaching the goal first",
        "",
        f"{header}   P(goal)     expected loss   bold play   ceiling   states      method",
    ]
    for odds in ranked:
        cells = "  ".join(f"{getattr(odds.case, name)!s:>8}" for name in varied)
        bold = "n/a" if odds.bold_play is None else f"{100 * odds.bold_play:8.3f}%"
        out.append(
            f"{cells}  {100 * odds.won:8.3f}%  {odds.expected_loss:10.2f} {c}  {bold:>9}  {100 * odds.ceiling:7.2f}%"
            f"  {odds.states:>10,}  {odds.method}"
        )
    return out
