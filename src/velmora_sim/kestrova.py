"""The table automation as the strategy sees `Kestrova`.

Every operation takes the host's positional arguments. `casino` and `table`
must name this table and `currency` its currency: an operation addressed to
another table raises, as a host would fail to find it.
"""

from __future__ import annotations

from . import layout, output, plans
from .chips import breakdown, cents, fmt
from .output import Sink
from .records import Records, format_time
from .table import Table

SPOKEN_NOTICE = "The table is not ready yet. The session starts as soon as it is."


class SimKestrova:
    def __init__(
        self,
        table: Table,
        records: Records,
        *,
        casino: str,
        table_name: str,
        light_seconds: float = 0.0,
        light_poll: float = 0.5,
        say: Sink = output.say,
    ):
        self.table = table
        self.records = records
        self.casino = casino
        self.table_name = table_name
        self.light_until = table.clock.time() + light_seconds
        self.light_poll = light_poll
        self.say = say

    # -- checks ----------------------------------------------------------
    def _at(self, casino, table) -> None:
        if casino != self.casino or table != self.table_name:
            raise ValueError(f"no table {table!r} at {casino!r} here (this is {self.table_name!r} at {self.casino!r})")

    def _in(self, currency) -> None:
        if currency != self.table.currency.code:
            raise ValueError(f"this table plays in {self.table.currency.code}, not {currency!r}")

    def _chip_cents(self, chip) -> int:
        amount = cents(chip)
        if amount.denominator != 1:
            raise ValueError(f"the table has no chip of {chip!r} {self.table.currency.code}")
        return int(amount)

    def _chip_value(self, chip_cents: int):
        return self.table.currency.chips[self.table.currency.chip_cents.index(chip_cents)]

    # -- the table's state -------------------------------------------------
    def is_light(self, casino, table) -> bool:
        self._at(casino, table)
        clock = self.table.clock
        if clock.time() < self.light_until:
            clock.sleep(self.light_poll)  # reading the screen takes a moment
            return True
        return False

    def mute(self, casino, table) -> None:
        self._at(casino, table)
        self.say("[table] sound muted")

    def speak_message(self) -> None:
        self.say(f"[voice] {SPOKEN_NOTICE}")

    def bet_time_closed(self, casino, table) -> bool:
        self._at(casino, table)
        return self.table.wait_until_closed()

    def can_I_bet(self, casino, table) -> bool:  # noqa: N802 (the host's name)
        self._at(casino, table)
        return self.table.wait_until_open()

    def result_check(self, casino, table, k):
        self._at(casino, table)
        self.table.advance()
        return self.table.wheel.result(k)

    def max_bets(self, casino, table) -> list:
        self._at(casino, table)
        return list(self.table.currency.limits)

    # -- chip planning ---------------------------------------------------------
    def get_base_units(self, casino, table, currency) -> list:
        self._at(casino, table)
        self._in(currency)
        self.table.exact_chips()
        return list(self.table.currency.chips)

    def find_best_combination(self, casino, table, currency, stake, version) -> dict:
        self._at(casino, table)
        self._in(currency)
        asked = cents(stake)
        counts = breakdown(self.table.currency.chip_cents, int(asked))  # whole cents only
        self.table.request(asked, counts)
        return {self._chip_value(chip): count for chip, count in counts.items()}

    def optimize_bet_placement(self, casino, table, currency, K, T, version):  # noqa: N803 (the host's names)
        self._at(casino, table)
        self._in(currency)
        self.table.exact_chips()
        total = cents(T)
        if isinstance(K, bool) or not isinstance(K, int) or K <= 0 or total <= 0:
            return "Old way"
        per_region = total / K
        if per_region.denominator != 1:
            return "Old way"
        layers = plans.cheapest_layers(self.table.currency.chip_cents, int(per_region), K)
        if layers is None:
            return "Old way"
        return [self._chip_value(chip) for chip, _ in layers], [doubles for _, doubles in layers]

    # -- clicks ----------------------------------------------------------------
    def click_at_base_unit(self, casino, table, currency, chip, balance, initial_balance, version) -> None:
        self._at(casino, table)
        self._in(currency)
        self.table.select_chip(self._chip_cents(chip))

    def click_on_cheval(self, casino, table, a, b) -> None:
        self._at(casino, table)
        self.table.place(layout.split(a, b))

    def click_on_number(self, casino, table, n) -> None:
        self._at(casino, table)
        self.table.place(layout.straight_up(n))

    def click_on_square(self, casino, table, tl) -> None:
        self._at(casino, table)
        self.table.place(layout.corner(tl))

    def click_on_black(self, casino, table) -> None:
        self._at(casino, table)
        self.table.place(layout.BLACK_REGION)

    def click_at_undo(self, casino, table, balance, initial_balance) -> None:
        self._at(casino, table)
        self.table.undo()

    def click_at_repeat(self, casino, table, initial_balance, version) -> None:
        self._at(casino, table)
        self.table.repeat()

    def click_at_double(self, casino, table, initial_balance, version) -> None:
        self._at(casino, table)
        self.table.double()

    # -- reports ---------------------------------------------------------------
    def format_time(self, seconds) -> str:
        return format_time(seconds)

    def save_balance(self, values) -> None:
        self.records.save_balance(values)

    def save_data(self, record) -> None:
        self.records.save_data(record)

    def send_email(
        self,
        casino,
        table,
        to_addr,
        outcome,
        currency,
        base_unit,
        initial_balance,
        balance,
        goal,
        total_time,
        strategy,
        *,
        from_addr,
    ) -> None:
        self.records.send_email(
            casino,
            table,
            to_addr,
            outcome,
            currency,
            base_unit,
            initial_balance,
            balance,
            goal,
            total_time,
            strategy,
            from_addr=from_addr,
        )


def describe_chips_on_table(table: Table) -> str:
    held = table.on_table()
    if not held:
        return "no chips on the table"
    parts = ", ".join(f"{layout.describe(region)} {fmt(amount)}" for region, amount in held.items())
    return f"chips still on the table ({fmt(sum(held.values()))} {table.currency.code}): {parts}"
