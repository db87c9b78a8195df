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
    pass_index: int
    spins_read: object
    round: int
    strategy: Fraction
    table: Fraction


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
                d = self.divergence
                out.append(
                    f"  the books first part before the bet of pass {d.pass_index + 1} (after {d.spins_read} results read, table round {d.round}):"
                    f" strategy {fmt(d.strategy)}, table + explained {fmt(d.table)}"
                )
        return out + [f"  {note}" for note in self.notes]


def check(table: Table, strategy_balance, spins=None, balances=None) -> LedgerCheck:
    result = LedgerCheck(
        currency=table.currency.code,
        start=table.start_account,
        account=table.account,
        staked=table.staked_total,
        paid=table.paid_total,
        on_table=sum(table.on_table().values()),
        strategy=None if strategy_balance is None else cents(strategy_balance),
        unformed=table.drift["unformed"],
        refused=table.drift["refused"],
        refusals=len(table.refusals),
        unplaceable=list(table.unplaceable),
    )
    if balances:
        result.divergence = first_divergence(table, spins or [], balances)
    return result


def first_divergence(table: Table, spins, balances) -> Divergence | None:
    """The first betting pass at which the strategy's balance (its chart point,
    taken just before it bets) differs from the table's account plus what
    the table can explain. Chart points come one per 'can I bet?' that opens
    a pass; the table recorded where it stood at each of them."""
    openings = [query for query in table.queries if not query.after_close]
    for index, (query, balance) in enumerate(zip(openings, balances[:-1])):
        expected = query.account + query.drift
        mine = cents(balance)
        if abs(mine - expected) >= _HALF_CENT:
            spins_read = spins[index] if index < len(spins) else "?"
            return Divergence(index, spins_read, query.round, mine, expected)
    return None
