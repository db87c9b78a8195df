"""The ledger check: the strategy's books against the table's account.

The table's account is exact (cents of chips it really held and paid). The
strategy keeps its own balance. Every cent by which the two differ is given
a named cause, round by round (strategy minus table):

    rounding  the stake booked unrounded and placed rounded to cents
    unformed  the part of a stake that the table's chips could not form
    refused   the stake of actions the table refused
    payout    the payout the strategy booked on its own stakes, against the
              payout the table made on the chips it really held

Whatever no cause explains is a defect, and the check names the first spin
at which the two books part.
"""

from __future__ import annotations

import dataclasses
from dataclasses import dataclass, field
from fractions import Fraction

from . import layout
from .books import Booking
from .chips import cents, fmt
from .table import RoundRecord, Stake, Table

_ZERO = Fraction(0)


@dataclass(frozen=True)
class Causes:
    """Named parts of a difference between the books (strategy minus table), in cents."""

    rounding: Fraction = _ZERO
    unformed: Fraction = _ZERO
    refused: Fraction = _ZERO
    payout: Fraction = _ZERO

    def __add__(self, other: Causes) -> Causes:
        return Causes(*(mine + theirs for mine, theirs in zip(self.parts(), other.parts(), strict=True)))

    def parts(self) -> tuple[Fraction, ...]:
        return tuple(getattr(self, part.name) for part in dataclasses.fields(self))

    @property
    def total(self) -> Fraction:
        return sum(self.parts(), _ZERO)


def round_causes(record: RoundRecord, booking: Booking | None = None) -> Causes:
    """What parts the books in one round: by default the player booked what it
    meant (what it asked the chips for, and what that would pay)."""
    meant = sum((stake.asked for stake in record.bets.values()), _ZERO)
    meant_payout = sum(
        (stake.asked * layout.gross_return(region, record.result) for region, stake in record.bets.items()), _ZERO
    )
    booking = booking or Booking(meant, meant_payout)
    return Causes(
        rounding=meant - booking.stake,
        unformed=-sum((stake.unformed for stake in record.bets.values()), _ZERO),
        refused=-sum((stake.refused for stake in record.bets.values()), _ZERO),
        payout=booking.payout - record.paid,
    )


def pending_causes(bets: dict[tuple, Stake]) -> Causes:
    """Chips placed and not yet spun: the books debited what was meant."""
    return Causes(
        unformed=-sum((stake.unformed for stake in bets.values()), _ZERO),
        refused=-sum((stake.refused for stake in bets.values()), _ZERO),
    )


@dataclass
class Divergence:
    """The first betting pass after which the two books no longer agree."""

    pass_index: int  # the pass whose bet went wrong (0-based)
    rounds: list  # the table's records of the rounds between the two passes
    strategy_before: Fraction
    strategy_after: Fraction
    table_before: Fraction  # account plus explained difference
    table_after: Fraction


_CAUSE_TEXT = {
    "rounding": "stake booked unrounded, placed rounded to cents (e.g. {example} booked, {placed} placed per region)",
    "unformed": "stake the table's chips cannot form: the table held less than the strategy booked{unplaceable}",
    "refused": "stake of actions the table refused ({refusals} refusals, see the [table] refused lines)",
    "payout": "payout: the strategy's, on the stakes it booked, against the table's, on the chips it held",
}


@dataclass
class LedgerCheck:
    currency: str
    start: int
    account: int
    staked: int
    paid: int
    on_table: int
    strategy: Fraction | None
    causes: Causes
    refusals: int
    unplaceable: list
    rounding_example: tuple[str, str] = ("", "")
    divergence: Divergence | None = None
    notes: list = field(default_factory=list)

    @property
    def difference(self) -> Fraction | None:
        return None if self.strategy is None else self.strategy - self.account

    @property
    def unexplained(self) -> Fraction | None:
        return None if self.strategy is None else self.difference - self.causes.total

    @property
    def agrees(self) -> bool:
        return self.strategy is not None and self.unexplained == 0

    def lines(self) -> list[str]:
        c = self.currency
        out = [
            "Ledger check",
            f"  table's account:    {fmt(self.account)} {c}   (start {fmt(self.start)}, chips staked "
            f"{fmt(self.staked)}, paid {fmt(self.paid)})",
        ]
        if self.on_table:
            out.append(
                f"  chips on the table: {fmt(self.on_table)} {c}   (placed, not yet spun; already taken from the "
                f"account)"
            )
        if self.strategy is None:
            out.append("  strategy's balance: not reported (the session did not finish)")
            return out + [f"  {note}" for note in self.notes]
        out.append(f"  strategy's balance: {fmt(self.strategy)} {c}")
        if self.difference == 0 and not any(self.causes.parts()):
            out.append("  the two agree to the cent.")
            return out + [f"  {note}" for note in self.notes]
        out.append(f"  difference (strategy - table): {_signed(self.difference)} {c}, by cause:")
        out += self._cause_lines()
        if self.agrees:
            out.append("  every cent of it has a cause named above.")
        else:
            out.append(
                f"    {_signed(self.unexplained):>10} {c}  NOT EXPLAINED: a defect in the strategy's books or in the "
                f"table"
            )
            if self.divergence is not None:
                out += self.divergence_lines()
        return out + [f"  {note}" for note in self.notes]

    def _cause_lines(self) -> list[str]:
        asked = ", ".join(sorted({fmt(amount) for _, amount in self.unplaceable}))
        example, placed = self.rounding_example
        values = {
            "example": example,
            "placed": placed,
            "unplaceable": f"; amounts no chip could form at all: {asked}" if asked else "",
            "refusals": self.refusals,
        }
        out = []
        for part in dataclasses.fields(self.causes):
            amount = getattr(self.causes, part.name)
            if amount:
                out.append(f"    {_signed(amount):>10} {self.currency}  {_CAUSE_TEXT[part.name].format(**values)}")
        return out

    def divergence_lines(self) -> list[str]:
        d = self.divergence
        out = [f"  the books part at the bet of pass {d.pass_index + 1}:"]
        for record in d.rounds:
            out.append(
                f"    table round {record.number}: {record.actions or 'no action'}; held {fmt(record.staked)} on "
                f"{len(record.stakes)} regions, "
                f"result {record.result}, paid {fmt(record.paid)}"
            )
        out.append(
            f"    strategy's balance {fmt(d.strategy_before)} -> {fmt(d.strategy_after)} "
            f"({fmt(d.strategy_after - d.strategy_before)}); "
            f"table's account (+ explained) {fmt(d.table_before)} -> {fmt(d.table_after)} "
            f"({fmt(d.table_after - d.table_before)})"
        )
        return out


def _signed(cents_value: Fraction) -> str:
    return f"{cents_value / 100:+.2f}"


def check(table: Table, strategy_balance, spins=None, balances=None, bookings: dict | None = None) -> LedgerCheck:
    """`bookings`: round number -> the strategy's Booking of it (rounds left out
    were booked as the player meant them)."""
    bookings = bookings or {}
    by_round = {record.number: round_causes(record, bookings.get(record.number)) for record in table.rounds}
    result = LedgerCheck(
        currency=table.currency.code,
        start=table.start_account,
        account=table.account,
        staked=table.staked_total,
        paid=table.paid_total,
        on_table=sum(table.on_table().values()),
        strategy=None if strategy_balance is None else cents(strategy_balance),
        causes=sum(by_round.values(), Causes()) + pending_causes(table.bets),
        refusals=len(table.refusals),
        unplaceable=list(table.unplaceable),
        rounding_example=_rounding_example(table, bookings),
    )
    if balances:
        result.divergence = first_divergence(table, by_round, balances)
    return result


def _rounding_example(table: Table, bookings: dict) -> tuple[str, str]:
    """The first round whose booked stake was not what was asked for: its stake per region, booked and placed."""
    for record in table.rounds:
        booking = bookings.get(record.number)
        meant = sum((stake.asked for stake in record.bets.values()), _ZERO)
        if booking is not None and booking.stake != meant and booking.per_region is not None:
            placed = next(iter(record.bets.values())).asked
            return repr(booking.per_region), fmt(placed)
    return "", ""


def first_divergence(table: Table, by_round: dict[int, Causes], balances) -> Divergence | None:
    """The first betting pass after which the strategy's balance differs from
    the table's account plus what the named causes explain.

    The strategy adds a chart point (its balance, before it bets) on every
    'can I bet?' that opens a pass, and one more at the end; the table noted
    where it stood at each of those questions."""

    explained = 0
    before = {}  # round number -> the explained difference of the rounds before it
    for number in sorted(by_round):
        before[number] = explained
        explained += by_round[number].total

    def explained_before(round_number: int) -> Fraction:
        return before.get(round_number, explained)

    openings = [query for query in table.queries if not query.after_close]
    points = [(query.round, query.account + explained_before(query.round)) for query in openings[: len(balances) - 1]]
    points.append((table.round, table.account + explained_before(table.round) + pending_causes(table.bets).total))
    previous = None
    for index, ((round_number, expected), balance) in enumerate(zip(points, balances, strict=False)):
        mine = cents(balance)
        if mine != expected:
            if previous is None:
                return Divergence(0, [], mine, mine, expected, expected)
            first_round, before_mine, before_table = previous
            rounds = [r for r in table.rounds if first_round <= r.number < round_number]
            return Divergence(index - 1, rounds, before_mine, mine, before_table, expected)
        previous = (round_number, mine, expected)
    return None
