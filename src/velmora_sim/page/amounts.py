"""How the page writes an amount: in its answers and in the server's line for each session."""

from __future__ import annotations

from ..records import money


def amount(value, currency: str) -> str:
    """Two decimals and the currency, as the report shows amounts; an amount
    with finer digits (a base unit of 0.125) keeps them."""
    if isinstance(value, float) and round(value, 2) != value:
        return f"{value!r} {currency}"
    return money(value, currency)
