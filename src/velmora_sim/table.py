"""The roulette table: rounds on a clock, the chips on the cloth, the account.

Round cycle, on the table's clock:

    open  --betting_seconds-->  closed (the ball spins)  --spin_seconds-->
    result shown, bets paid, the next round open

The table moves on lazily: every operation first plays out the rounds whose
time has passed. Chips are debited from the account when they are placed and
winning bets are paid gross at the result (straight 36, split 18, corner 9,
black 2).

Besides the chips it really holds, the table keeps for every region what the
player *meant* to stake there, split into two parts, so that a difference
between the player's own books and the table's account can be explained:

    unformed  the part of a requested amount that the chips could not form
              (find_best_combination gave less than asked)
    refused   the part of clicks, repeats, doubles and undos that the table
              did not carry out (betting closed, over the maximum, no funds)

Doubles and repeats carry these parts along as the player would expect them.
A repeat places again the chips of the last round that had any, and means
what the player believes that round carried: after an undo refused once
betting had closed, the chips stayed for the spin while the player believes
them gone, so its repeat means the round before.
Each round's record keeps, per region, what was held and what was meant at
the spin, so that the ledger (velmora_sim.ledger) can name every cent by
which the player's books and the table's account part.
"""

from __future__ import annotations

import itertools
from dataclasses import dataclass, field
from fractions import Fraction

from . import layout
from .chips import Currency, fmt
from .clock import Clock
from .output import Sink, silent
from .wheel import ResultBoard

# The table treats two clock readings this close as the same moment, so that
# sleeping exactly up to a boundary reaches it despite float rounding.
_EPSILON = 1e-7


@dataclass
class Stake:
    held: int = 0
    unformed: Fraction = Fraction(0)
    refused: Fraction = Fraction(0)

    @property
    def asked(self) -> Fraction:
        return self.held + self.unformed + self.refused


@dataclass
class RoundRecord:
    number: int
    result: int
    bets: dict  # region -> Stake at the spin: held, and what the player meant beyond it
    paid: int
    account: int
    actions: str = ""  # what the player did in the round, in order
    repeated: bool = False  # the player pressed repeat in this round

    @property
    def stakes(self) -> dict:
        """Region -> cents held at the spin."""
        return {region: stake.held for region, stake in self.bets.items() if stake.held}

    @property
    def staked(self) -> int:
        return sum(stake.held for stake in self.bets.values())


@dataclass
class Refusal:
    round: int
    action: str
    reason: str


@dataclass
class Query:
    """One 'can I bet?' answered yes: where the table stood at that moment."""

    round: int
    account: int
    after_close: bool  # asked right after 'betting closed?'


@dataclass
class Table:
    currency: Currency
    clock: Clock
    wheel: ResultBoard
    account: int  # cents
    betting_seconds: float = 15.0
    spin_seconds: float = 10.0
    events: Sink = silent

    round: int = 1
    bets: dict = field(default_factory=dict)
    previous: dict = field(default_factory=dict)  # the last round with bets: what repeat places
    meant_previous: dict = field(default_factory=dict)  # the last one the player meant to stake on
    selected: int | None = None
    scale: Fraction = Fraction(1)
    staked_total: int = 0
    paid_total: int = 0
    rounds: list = field(default_factory=list)
    refusals: list = field(default_factory=list)
    unplaceable: list = field(default_factory=list)
    queries: list = field(default_factory=list)

    def __post_init__(self):
        self.start_account = self.account
        self.open_at = self.clock.time()
        self._undo_actual: list[tuple[dict, int]] = []
        self._undo_believed: list[dict] = []
        self._last_question = None
        self._actions: list[str] = []
        self._repeated = False
        self._breakdown_chips: set[int] = set()

    # -- time ------------------------------------------------------------
    @property
    def close_at(self) -> float:
        return self.open_at + self.betting_seconds

    @property
    def result_at(self) -> float:
        return self.close_at + self.spin_seconds

    def advance(self) -> None:
        """Plays out every round whose result time has come."""
        while self.clock.time() >= self.result_at - _EPSILON:
            self._settle()

    def betting_open(self) -> bool:
        self.advance()
        return self.clock.time() < self.close_at - _EPSILON

    def _sleep_until(self, moment: float) -> None:
        remaining = moment - self.clock.time()
        if remaining > 0:
            self.clock.sleep(remaining)

    def wait_until_closed(self) -> bool:
        while self.betting_open():
            self._sleep_until(self.close_at)
        self._last_question = "closed"
        return True

    def wait_until_open(self) -> bool:
        while not self.betting_open():
            self._sleep_until(self.result_at)
        self.queries.append(Query(self.round, self.account, self._last_question == "closed"))
        self._last_question = "open"
        return True

    # -- the player's chips ----------------------------------------------
    def select_chip(self, chip_cents: int) -> None:
        if chip_cents not in self.currency.chip_cents:
            raise ValueError(f"the table has no chip of {fmt(chip_cents)} {self.currency.code}")
        self.selected = chip_cents
        if chip_cents not in self._breakdown_chips:
            self.exact_chips()

    def request(self, asked_cents: Fraction, counts: dict) -> None:
        """The player asked for a chip breakdown of `asked_cents` and got `counts`
        (chip cents -> count); its next clicks with those chips carry it."""
        formed_cents = sum(chip * count for chip, count in counts.items())
        self._breakdown_chips = set(counts)
        if formed_cents > 0:
            self.scale = Fraction(asked_cents) / formed_cents
        else:
            self.scale = Fraction(1)
            if asked_cents > 0:
                self.unplaceable.append((self.round, asked_cents))
                self._event(f"no chip can form {fmt(asked_cents)} {self.currency.code}: nothing placed for it")

    def exact_chips(self) -> None:
        """The player's next clicks use chips it chose itself (no shortfall)."""
        self.scale = Fraction(1)
        self._breakdown_chips = set()

    def place(self, region: tuple) -> bool:
        self.advance()
        chip = self.selected
        if chip is None:
            return self._refuse(f"chip on {layout.describe(region)}", "no chip selected", {})
        held = self.bets.get(region, Stake()).held
        reason = (
            self._closed_reason() or self._over_limit(held + chip, self._limit(region), region) or self._no_funds(chip)
        )
        if reason:
            meant = {region: Stake(refused=chip * self.scale)}
            return self._refuse(f"{fmt(chip)} on {layout.describe(region)}", reason, meant)
        self._push()
        stake = self.bets.setdefault(region, Stake())
        stake.held += chip
        if self.scale != 1:
            stake.unformed += chip * (self.scale - 1)
        self.account -= chip
        self._actions.append("chip")
        return True

    def double(self) -> bool:
        self.advance()
        cost = sum(stake.held for stake in self.bets.values())
        reason = self._closed_reason() or self._no_funds(cost)
        for region, stake in self.bets.items():
            reason = reason or self._over_limit(2 * stake.held, self._limit(region), region)
        if reason:
            meant = {
                region: Stake(unformed=stake.unformed, refused=stake.held + stake.refused)
                for region, stake in self.bets.items()
            }
            return self._refuse("double", reason, meant)
        self._push()
        for stake in self.bets.values():
            stake.held *= 2
            stake.unformed *= 2
            stake.refused *= 2
        self.account -= cost
        self._actions.append("double")
        return True

    def repeat(self) -> bool:
        self.advance()
        self._repeated = True
        if not self.previous:
            return self._refuse("repeat", "no earlier bets to repeat", {})
        cost = sum(stake.held for stake in self.previous.values())
        reason = self._closed_reason() or self._no_funds(cost)
        for region, stake in self.previous.items():
            now = self.bets.get(region, Stake()).held
            reason = reason or self._over_limit(now + stake.held, self._limit(region), region)
        if reason:
            meant = {
                region: Stake(unformed=stake.unformed, refused=stake.held + stake.refused)
                for region, stake in self.meant_previous.items()
            }
            return self._refuse("repeat", reason, meant)
        self._push()
        self._add_repeated()
        self.account -= cost
        self._actions.append(f"repeat of {len(self.previous)} regions")
        return True

    def _add_repeated(self) -> None:
        """The chips of `previous` again, meaning what the player meant in `meant_previous`."""
        regions = list(self.previous) + [region for region in self.meant_previous if region not in self.previous]
        for region in regions:
            held = self.previous[region].held if region in self.previous else 0
            meant = self.meant_previous.get(region, Stake())
            refused = meant.held + meant.refused - held
            if held or meant.unformed or refused:
                mine = self.bets.setdefault(region, Stake())
                mine.held += held
                mine.unformed += meant.unformed
                mine.refused += refused

    def undo(self) -> bool:
        self.advance()
        believed = self._undo_believed.pop() if self._undo_believed else self._believed()
        reason = self._closed_reason() or ("" if self._undo_actual else "nothing to undo")
        if not reason:
            held, self.account = self._undo_actual.pop()
            for region in set(self.bets) | set(held):
                self.bets.setdefault(region, Stake()).held = held.get(region, 0)
        for region in set(self.bets) | set(believed):
            stake = self.bets.setdefault(region, Stake())
            was_held, unformed, refused = believed.get(region, (0, Fraction(0), Fraction(0)))
            stake.unformed = unformed
            stake.refused = was_held + refused - stake.held  # what was meant and is no longer held
        self.bets = {
            region: stake for region, stake in self.bets.items() if stake.held or stake.unformed or stake.refused
        }
        if reason:
            self._refusal("undo", reason)
            return False
        self._actions.append("undo")
        return True

    # -- results ---------------------------------------------------------
    def _settle(self) -> None:
        result = self.wheel.spin()
        paid = sum(stake.held * layout.gross_return(region, result) for region, stake in self.bets.items())
        staked = sum(stake.held for stake in self.bets.values())
        self.account += paid
        self.staked_total += staked
        self.paid_total += paid
        bets = {region: Stake(stake.held, stake.unformed, stake.refused) for region, stake in self.bets.items()}
        actions = _summary(self._actions)
        record = RoundRecord(self.round, result, bets, paid, self.account, actions, self._repeated)
        self.rounds.append(record)
        self._actions = []
        self._repeated = False
        if self.events is not silent:  # the line costs more than the round itself
            self._event(self._round_line(result, record.stakes, staked, paid, actions))
        if self.bets:
            self.previous = self.bets
        if any(stake.asked for stake in self.bets.values()):
            self.meant_previous = self.bets
        self.bets = {}
        self._undo_actual.clear()
        self._undo_believed.clear()
        self.round += 1
        self.open_at = self.result_at

    def _round_line(self, result, stakes, staked, paid, actions) -> str:
        head = f"round {self.round}: {result} {layout.colour(result)}"
        if not stakes:
            done = f" ({actions})" if actions else ""
            return f"{head} | no chips at the spin{done} | account {fmt(self.account)}"
        return (
            f"{head} | staked {fmt(staked)} on {len(stakes)} regions | paid {fmt(paid)} | account {fmt(self.account)}"
        )

    def on_table(self) -> dict:
        return {region: stake.held for region, stake in self.bets.items() if stake.held}

    # -- helpers ---------------------------------------------------------
    def _limit(self, region: tuple) -> int:
        return self.currency.limit_cents[layout.LIMIT_INDEX[region[0]]]

    def _closed_reason(self) -> str:
        return "" if self.betting_open() else "betting is closed"

    def _over_limit(self, amount: int, limit: int, region: tuple) -> str:
        if amount > limit:
            return f"{fmt(amount)} on {layout.describe(region)} is over the table maximum of {fmt(limit)}"
        return ""

    def _no_funds(self, cost: int) -> str:
        return f"the account holds {fmt(self.account)}, {fmt(cost)} needed" if cost > self.account else ""

    def _believed(self) -> dict:
        """What the player believes is on the table: region -> (held, unformed, refused)."""
        return {region: (stake.held, stake.unformed, stake.refused) for region, stake in self.bets.items()}

    def _push(self) -> None:
        self._undo_actual.append(({region: stake.held for region, stake in self.bets.items()}, self.account))
        self._undo_believed.append(self._believed())

    def _refuse(self, action: str, reason: str, meant: dict) -> bool:
        """The table does nothing; the player's books still count `meant`."""
        self._undo_believed.append(self._believed())
        for region, extra in meant.items():
            stake = self.bets.setdefault(region, Stake())
            stake.unformed += extra.unformed
            stake.refused += extra.refused
        self._refusal(action, reason)
        return False

    def _refusal(self, action: str, reason: str) -> None:
        self._actions.append(f"refused {action.split(' on ')[0]}")
        self.refusals.append(Refusal(self.round, action, reason))
        self._event(f"refused {action}: {reason}")

    def _event(self, text: str) -> None:
        self.events(f"[table] {text}")


def _summary(actions: list[str]) -> str:
    """'chip', 'chip', 'double' -> '2 chips, double'."""
    return ", ".join(_counted(action, len(list(run))) for action, run in itertools.groupby(actions))


def _counted(action: str, count: int) -> str:
    if count == 1:
        return action
    return f"{count} chips" if action == "chip" else f"{action} x{count}"
