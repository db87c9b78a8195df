"""The ledger check: the strategy's books against the table's account.

The table's account is exact (cents of chips it really held and paid). The
strategy keeps its own balance. They may differ only where the table did
not carry out what the strategy meant (see `table.Table`: amounts its chips
cannot form, actions it refused); whatever is left over is a defect, and the
check names the first spin at which the two books part.
"""

from __future__ import annotations

from dataclasses import dataclass, field
from fractions import Fraction

from .chips import cents, fmt
from .table import Table

# The strategy rounds its balance to cents; half a cent is the most that an
# honest rounding can leave.
_HALF_CENT = Fraction(1, 2)


@dataclass
class Divergence:
    """The first betting pass after which the two books no longer agree."""

    pass_index: int  # the pass whose bet went wrong (0-based)
    rounds: list  # the table's records of the rounds between the two passes
    strategy_before: Fraction
    strategy_after: Fraction
    table_before: Fraction  # account plus explained drift
    table_after: Fraction


@dataclass
class LedgerCheck:
    currency: str
    start: int
    account: int
    staked: int
    paid: int
    on_table: int
    strategy: Fraction | None
    unformed: Fraction
    refused: Fraction
    refusals: int
    unplaceable: list
    divergence: Divergence | None = None
    notes: list = field(default_factory=list)

    @property
    def difference(self) -> Fraction | None:
        return None if self.strategy is None else self.strategy - self.account

    @property
    def unexplained(self) -> Fraction | None:
        if self.strategy is None:
            return None
        return self.difference - self.unformed - self.refused

    @property
    def agrees(self) -> bool:
        return self.strategy is not None and abs(self.unexplained) < _HALF_CENT

    def lines(self) -> list[str]:
        c = self.currency
        out = [
            "Ledger check",
            f"  table's account:    {fmt(self.account)} {c}   (start {fmt(self.start)}, chips staked {fmt(self.staked)}, paid {fmt(self.paid)})",
        ]
        if self.on_table:
            out.append(f"  chips on the table: {fmt(self.on_table)} {c}   (placed, not yet spun; already taken from the account)")
        if self.strategy is None:
            out.append("  strategy's balance: not reported (the session did not finish)")
            return out + [f"  {note}" for note in self.notes]
        out.append(f"  strategy's balance: {fmt(self.strategy)} {c}")
        if self.difference == 0 and self.unformed == 0 and self.refused == 0:
            out.append("  the two agree to the cent.")
            return out + [f"  {note}" for note in self.notes]
        out.append(f"  difference (strategy - table): {fmt(self.difference)} {c}")
        if self.unformed:
            asked = ", ".join(sorted({fmt(amount) for _, amount in self.unplaceable}))
            extra = f"; amounts no chip could form at all: {asked}" if asked else ""
            out.append(
                f"    {fmt(self.unformed):>10} {c}  chip rounding: the strategy booked stakes that the table's chips cannot form exactly"
                f" (the table held less than it booked){extra}"
            )
        if self.refused:
            out.append(f"    {fmt(self.refused):>10} {c}  actions the table refused ({self.refusals} refusals, see the [table] refused lines)")
        if self.agrees:
            out.append("  fully explained by the items above.")
        else:
            out.append(f"    {fmt(self.unexplained):>10} {c}  NOT EXPLAINED: a defect in the strategy's books or in the table")
            if self.divergence is not None:
                out += self.divergence_lines()
        return out + [f"  {note}" for note in self.notes]


    def divergence_lines(self) -> list[str]:
        d = self.divergence
        out = [f"  the books part at the bet of pass {d.pass_index + 1}:"]
        for record in d.rounds:
            out.append(
                f"    table round {record.number}: {record.actions or 'no action'}; held {fmt(record.staked)} on {len(record.stakes)} regions, "
                f"result {record.result}, paid {fmt(record.paid)}"
            )
        out.append(
            f"    strategy's balance {fmt(d.strategy_before)} -> {fmt(d.strategy_after)} ({fmt(d.strategy_after - d.strategy_before)}); "
            f"table's account (+ explained) {fmt(d.table_before)} -> {fmt(d.table_after)} ({fmt(d.table_after - d.table_before)})"
        )
        return out


def check(table: Table, strategy_balance, spins=None, balances=None) -> LedgerCheck:
    result = LedgerCheck(
        currency=table.currency.code,
        start=table.start_account,
        account=table.account,
        staked=table.staked_total,
        paid=table.paid_total,
        on_table=sum(table.on_table().values()),
        strategy=None if strategy_balance is None else cents(strategy_balance),
        unformed=table.drift["unformed"] - sum((stake.unformed for stake in table.bets.values()), Fraction(0)),
        refused=table.drift["refused"] - sum((stake.refused for stake in table.bets.values()), Fraction(0)),
        refusals=len(table.refusals),
        unplaceable=list(table.unplaceable),
    )
    if balances:
        result.divergence = first_divergence(table, spins or [], balances)
    return result


def _pending(table: Table) -> Fraction:
    """What the strategy booked beyond the chips now on the table (not yet spun)."""
    return sum((stake.unformed + stake.refused for stake in table.bets.values()), Fraction(0))


def first_divergence(table: Table, spins, balances) -> Divergence | None:
    """The first betting pass after which the strategy's balance differs from
    the table's account plus what the table can explain.

    The strategy adds a chart point (its balance, before it bets) on every
    'can I bet?' that opens a pass, and one more at the end; the table noted
    where it stood at each of those questions."""
    openings = [query for query in table.queries if not query.after_close]
    points = [(query.round, query.account + query.drift) for query in openings[: len(balances) - 1]]
    points.append((table.round, table.account + table.total_drift() - _pending(table)))
    previous = None
    for index, ((round_number, expected), balance) in enumerate(zip(points, balances)):
        mine = cents(balance)
        if abs(mine - expected) >= _HALF_CENT:
            if previous is None:
                return Divergence(0, [], mine, mine, expected, expected)
            first_round, before_mine, before_table = previous
            rounds = [r for r in table.rounds if first_round <= r.number < round_number]
            return Divergence(index - 1, rounds, before_mine, mine, before_table, expected)
        previous = (round_number, mine, expected)
    return None
