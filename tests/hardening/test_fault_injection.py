"""A host operation that fails, at every point of a session.

For each seeded session the undisturbed run is recorded first; then, for
every k up to its last host operation, the session is run again with the
k-th operation raising. An error reaches the caller of Velmora_Strategy as
the very object raised, after which the host sees no further call (so no
save and no report). The exceptions are the operations whose ordinary
errors the session swallows: the table-limit query (max_bets), after which
the session goes on exactly as before, and each step of the dummy chip,
whose remaining steps are skipped while the session goes on unchanged.
An error outside `Exception` is swallowed nowhere.
"""

import itertools
import random
import types

import pytest
from helpers.fakehost import FakeHost, FixedClock, _Operations
from helpers.session_helpers import ARGS


class InjectedError(Exception):
    pass


class InjectedInterrupt(BaseException):
    pass


class InjectingHost(FakeHost):
    """The recording host, with `time`, `datetime.now` and the test-mode
    dialog as operations too, and the k-th operation (1-based) raising
    `error`. The clock ticks once per `time()` call, not with the pauses, so
    a skipped pause changes nothing downstream."""

    def __init__(self, k=None, error=None):
        super().__init__()
        self.k, self.error = k, error

    def record(self, name, args, kwargs):
        super().record(name, args, kwargs)
        if len(self.calls) == self.k:
            raise self.error

    def _sleep(self, seconds):
        self.record("sleep", (seconds,), {})

    def _time(self):
        self.record("time", (), {})
        self.clock += 1.0
        return self.clock

    def install(self, module, monkeypatch):
        super().install(module, monkeypatch)
        host = self

        class Clock(FixedClock):
            @classmethod
            def now(cls, tz=None):
                host.record("now", (), {})
                return FixedClock.now()

        monkeypatch.setattr(module, "datetime", Clock)
        monkeypatch.setattr(module, "tk", types.SimpleNamespace(Tk=lambda: host.respond("Tk", (), {})))
        monkeypatch.setattr(module, "simpledialog", _Operations(self, "dialog."))
        self.answer("Tk", lambda: _Operations(host, "root."))
        return self


def seeded_results(seed, count=40):
    """A table run with the layout's numbers about as often as a real table."""
    rng = random.Random(seed)
    return [rng.randrange(37) for _ in range(count)]


# (id, session arguments, host set-up). Each session ends by itself well
# within its scripted results.
BASE = dict(ARGS, goal=60, max_loss=400, liveStats=True)


def plan_layers(host):
    host.answer("optimize_bet_placement", ([1, 0.5], [1, 0]))


def light_and_wait(host):
    host.script("is_light", [True, True, False])
    # Now and then the round is not open when the session asks.
    asked = itertools.count(1)
    host.answer("can_I_bet", lambda casino, table: next(asked) % 5 != 0)


def typed_in_results(host):
    host.script("dialog.askstring", [str(r) for r in seeded_results(3)])


SESSIONS = [
    ("steps-and-ladder-old-way", dict(BASE), lambda host: None, 1),
    ("steps-and-ladder-plan", dict(BASE, casino="Stake_us", number=[0, 0.5]), plan_layers, 2),
    ("light-check-and-waiting", dict(BASE, number=[2, 1.0], liveStats=False, goal=25), light_and_wait, 4),
    ("test-mode", dict(BASE, goal=30), typed_in_results, 3),
]


def run_session(velmora, monkeypatch, setup, seed, kwargs, **injection):
    host = InjectingHost(**injection).install(velmora, monkeypatch)
    monkeypatch.setattr(velmora, "test", 1 if setup is typed_in_results else 0)
    host.results(spins=seeded_results(seed), history=tuple(seeded_results(seed + 100, 13)))
    setup(host)
    return host, lambda: velmora.Velmora_Strategy(**kwargs)


def dummy_chip_blocks(calls):
    """Index ranges of the dummy chip's five steps in a recorded session."""
    blocks = []
    for i, (name, _, _) in enumerate(calls):
        if name == "get_base_units":
            names = [n for n, _, _ in calls[i : i + 5]]
            assert names == ["get_base_units", "click_at_base_unit", "click_on_black", "sleep", "click_at_undo"]
            blocks.append(range(i, i + 5))
    return blocks


def expected_after_swallowed(calls, index):
    """The session's calls when the operation at `index` fails and its error
    is swallowed; None when it is not one of those."""
    if calls[index][0] == "max_bets":
        return calls
    for block in dummy_chip_blocks(calls):
        if index in block:
            return calls[: index + 1] + calls[block.stop :]
    return None


@pytest.mark.parametrize("name, kwargs, setup, seed", SESSIONS, ids=[s[0] for s in SESSIONS])
def test_a_failing_host_operation_ends_the_session_with_that_error(velmora, monkeypatch, name, kwargs, setup, seed):
    host, play = run_session(velmora, monkeypatch, setup, seed, kwargs)
    play()
    reference = host.calls
    names = {n for n, _, _ in reference}
    assert "send_email" in names and len(reference) > 50  # the session ran to its report

    for k in range(1, len(reference) + 1):
        for error in (InjectedError(f"fault at {k}"), InjectedInterrupt(f"interrupt at {k}")):
            host, play = run_session(velmora, monkeypatch, setup, seed, kwargs, k=k, error=error)
            expected = expected_after_swallowed(reference, k - 1) if isinstance(error, Exception) else None
            if expected is None:
                with pytest.raises(type(error)) as raised:
                    play()
                assert raised.value is error, (k, reference[k - 1])
                assert host.calls == reference[:k], (k, reference[k - 1])
            else:
                assert play() is None, (k, reference[k - 1])
                assert host.calls == expected, (k, reference[k - 1])
