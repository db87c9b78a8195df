"""A simulated table with results chosen by the test, driven the way the strategy drives it."""

import pytest

from velmora_sim.chips import CURRENCIES
from velmora_sim.clock import VirtualClock
from velmora_sim.kestrova import SimKestrova
from velmora_sim.output import silent
from velmora_sim.records import Records
from velmora_sim.table import Table
from velmora_sim.wheel import Wheel

CASINO, TABLE, CURRENCY = "Test Casino", "Table 9", "EUR"


class Driver:
    """The host operations with the casino and table filled in, and a wheel
    that shows the results a test queues."""

    def __init__(self, balance_cents=100_000, currency=CURRENCY, chips_and_limits=None):
        self.queued: list[int] = []
        self.clock = VirtualClock(start=0)
        self.wheel = Wheel(seed=1, earlier_results=5, source=self.queued.pop)
        table_currency = chips_and_limits or CURRENCIES[currency]
        self.table = Table(table_currency, self.clock, self.wheel, account=balance_cents)
        self.host = SimKestrova(self.table, Records(None), casino=CASINO, table_name=TABLE, say=silent)
        self.currency = currency

    def __getattr__(self, name):
        operation = getattr(self.host, name)
        return lambda *args: operation(CASINO, TABLE, *args)

    def chip(self, value):
        self.host.click_at_base_unit(CASINO, TABLE, self.currency, value, 0, 0, "v")

    def spin(self, result):
        """Closes betting and waits for the next round, showing `result`."""
        self.queued.insert(0, result)
        assert self.host.bet_time_closed(CASINO, TABLE) is True
        assert self.host.can_I_bet(CASINO, TABLE) is True
        return self.table.rounds[-1]


@pytest.fixture
def driver():
    return Driver()


@pytest.fixture(scope="session")
def new_driver():
    """Makes drivers, for tests that need more than one (one per generated example)."""
    return Driver
