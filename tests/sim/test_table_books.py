"""Whatever the player does, the ledger's named causes explain its books to the cent.

A player keeps books the way the strategy does: every click counts what it
asked for (the amount it wanted broken into chips, spread over the chips it
got), a double doubles its stakes, a repeat adds its last round's stakes, an
undo goes back to before its last action, and a result pays its stakes. The
table refuses some of it (limits, funds, betting closed) and cannot form some
amounts; the difference between the books and the account must be exactly
the sum of the causes the ledger names from the table's records.
"""

from fractions import Fraction

from hypothesis import example, given, settings
from hypothesis import strategies as st

from velmora_sim import layout, ledger
from velmora_sim.chips import Currency, cents
from velmora_sim.clock import VirtualClock
from velmora_sim.kestrova import SimKestrova
from velmora_sim.output import silent
from velmora_sim.records import Records
from velmora_sim.table import Table
from velmora_sim.wheel import Wheel

# low maximums so that limits bite: straight 3, split 4, corner 5, black 6
TINY = Currency("EUR", (0.1, 0.2, 0.5, 1, 2), (3, 4, 5, 5, 5, 5, 6))
REGIONS = [
    ("click_on_number", (17,)),
    ("click_on_cheval", (14, 17)),
    ("click_on_square", (13,)),
    ("click_on_black", ()),
]
A, T = "C", "T"

clicks = st.tuples(st.just("click"), st.integers(0, len(REGIONS) - 1))
actions = st.one_of(
    st.tuples(st.just("ask"), st.sampled_from([0.15, 0.3, 0.45, 1, 2.5, 0.05])),
    st.tuples(st.just("chip"), st.sampled_from([0.1, 0.2, 0.5, 1, 2])),
    clicks,
    clicks,
    clicks,
    st.tuples(st.just("double"), st.none()),
    st.tuples(st.just("repeat"), st.none()),
    st.tuples(st.just("undo"), st.none()),
    st.tuples(st.just("close"), st.none()),
    st.tuples(st.just("spin"), st.integers(0, 36)),
)


class Books:
    def __init__(self, account):
        self.account = Fraction(account)
        self.stakes: dict = {}
        self.previous: dict = {}
        self.history: list = []
        self.scale, self.scaled_chips, self.chip = Fraction(1), set(), None

    def remember(self):
        """Keeps the stakes as they are, for an undo of the next action."""
        self.history.append(dict(self.stakes))

    def settle(self, result):
        self.account += sum(stake * layout.gross_return(region, result) for region, stake in self.stakes.items())
        if self.stakes:
            self.previous = self.stakes
        self.stakes, self.history = {}, []


# An undo refused once betting had closed leaves its chip for the spin while the
# player believes it gone: the repeat that follows means the round before.
REFUSED_UNDO_THEN_REPEAT = [
    ("ask", 0.15),
    ("click", 0),
    ("spin", 0),
    ("click", 0),
    ("close", None),
    ("undo", None),
    ("spin", 0),
    ("repeat", None),
]


@settings(max_examples=300, deadline=None)
@given(plan=st.lists(actions, max_size=60), start=st.integers(0, 2500))
# an undo over chips that carry a shortfall; a repeat refused after betting closed
@example(plan=[("ask", 0.15), ("click", 0), ("click", 0), ("undo", None)], start=2000)
@example(plan=[("ask", 0.15), ("click", 0), ("spin", 5), ("close", None), ("repeat", None), ("spin", 17)], start=2000)
@example(plan=REFUSED_UNDO_THEN_REPEAT, start=20)  # the repeat refused for want of funds
@example(plan=REFUSED_UNDO_THEN_REPEAT, start=2000)  # the repeat placed
def test_the_named_causes_are_exactly_the_difference_between_books_and_account(plan, start):
    queued = []
    clock = VirtualClock(start=0)
    table = Table(TINY, clock, Wheel(seed=0, earlier_results=1, source=queued.pop), account=start)
    host = SimKestrova(table, Records(None), casino=A, table_name=T, say=silent)
    books = Books(start)

    def pay(amount):
        books.account -= amount

    for kind, value in plan:
        if kind == "ask":
            counts = host.find_best_combination(A, T, "EUR", value, "v")
            formed = sum(cents(chip) * count for chip, count in counts.items())
            books.scale = cents(value) / formed if formed else Fraction(1)
            books.scaled_chips = {cents(chip) for chip in counts}
            if counts:  # the player then lays the breakdown's largest chip, as the strategy does
                host.click_at_base_unit(A, T, "EUR", next(iter(counts)), 0, 0, "v")
                books.chip = cents(next(iter(counts)))
        elif kind == "chip":
            host.click_at_base_unit(A, T, "EUR", value, 0, 0, "v")
            books.chip = cents(value)
            if books.chip not in books.scaled_chips:
                books.scale, books.scaled_chips = Fraction(1), set()
        elif kind == "click" and books.chip is not None:
            name, args = REGIONS[value]
            getattr(host, name)(A, T, *args)
            region = {
                "click_on_number": layout.straight_up,
                "click_on_cheval": layout.split,
                "click_on_square": layout.corner,
            }.get(name, lambda: layout.BLACK_REGION)(*args)
            amount = books.chip * books.scale
            books.remember()
            books.stakes[region] = books.stakes.get(region, 0) + amount
            pay(amount)
        elif kind == "double":
            host.click_at_double(A, T, 0, "v")
            total = sum(books.stakes.values())
            books.remember()
            books.stakes = {r: 2 * s for r, s in books.stakes.items()}
            pay(total)
        elif kind == "repeat":
            host.click_at_repeat(A, T, 0, "v")
            previous = dict(books.previous)
            books.remember()
            for r, s in previous.items():
                books.stakes[r] = books.stakes.get(r, 0) + s
            pay(sum(previous.values()))
        elif kind == "undo":
            host.click_at_undo(A, T, 0, 0)
            if books.history:
                before = books.history.pop()
                pay(sum(before.values()) - sum(books.stakes.values()))
                books.stakes = before
        elif kind == "close":
            host.bet_time_closed(A, T)
        else:
            queued.insert(0, value)
            host.bet_time_closed(A, T)
            host.can_I_bet(A, T)
            books.settle(value)

    on_table_meant = sum(books.stakes.values())
    pending = sum((stake.unformed + stake.refused for stake in table.bets.values()), Fraction(0))
    causes = sum((ledger.round_causes(record) for record in table.rounds), ledger.Causes()) + ledger.pending_causes(
        table.bets
    )
    assert books.account - table.account == causes.total
    assert on_table_meant - sum(table.on_table().values()) == pending
    assert table.account >= 0
    assert all(stake <= TINY.limit_cents[layout.LIMIT_INDEX[region[0]]] for region, stake in table.on_table().items())
