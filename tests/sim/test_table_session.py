"""Whole Velmora sessions on the simulated table, checked against the table's own account."""

import contextlib
import io

import pytest

from velmora_sim.kestrova import SimKestrova
from velmora_sim.output import silent
from velmora_sim.session import SessionSettings, play, table_state


def quiet_play(settings, folder=None):
    lines = []
    with contextlib.redirect_stdout(io.StringIO()) as printed:
        run = play(settings, folder, say=lines.append)
    return run, lines, printed.getvalue()


def test_a_seeded_session_plays_to_its_end_and_the_books_agree(velmora, tmp_path):
    run, table_lines, printed = quiet_play(SessionSettings(seed=3), tmp_path)

    assert run.error is None
    assert run.outcome == "Won"
    assert run.ledger.agrees and run.ledger.difference == 0
    assert run.final_balance * 100 == run.table.account
    # one result read per round: from the round its loop began in, every round the table played was read once
    spins, balances = run.spins_and_balances
    first_pass = next(query.round for query in run.table.queries if not query.after_close)
    assert spins[-1] == len([r for r in run.table.rounds if r.number >= first_pass]) > 5
    assert balances[0] == 500.0
    assert "[VL] Enter Step 3: ladder = 2.0" in printed
    assert sum(1 for line in table_lines if line.startswith("[table] round")) == len(run.table.rounds)
    assert {path.name for path in run.files} >= {"sessions.csv", "balance_lists.json", "report-001.eml"}


def test_the_same_seed_plays_the_same_session(velmora):
    first, _, _ = quiet_play(SessionSettings(seed=14, base_unit=2, goal=80))
    second, _, _ = quiet_play(SessionSettings(seed=14, base_unit=2, goal=80))
    assert [r.result for r in first.table.rounds] == [r.result for r in second.table.rounds]
    assert first.record[1:] == second.record[1:]


def test_a_base_unit_the_chips_cannot_form_is_explained_by_chip_rounding(velmora):
    run, table_lines, _ = quiet_play(SessionSettings(seed=4, base_unit=0.15))
    assert run.error is None
    assert run.ledger.difference != 0
    assert run.ledger.agrees
    assert run.ledger.causes.unformed < 0 and run.ledger.causes.refused == 0
    assert run.ledger.difference == run.ledger.causes.total
    assert "stake the table's chips cannot form" in "\n".join(run.ledger.lines())


def test_the_balance_chart_is_drawn(velmora, tmp_path):
    pytest.importorskip("matplotlib")
    run, _, _ = quiet_play(SessionSettings(seed=3, live_stats=True), tmp_path)
    assert run.chart_png.name == "balance_chart.png"
    assert (tmp_path / "live_stats.png").read_bytes()[:4] == b"\x89PNG"
    assert run.vistrel.charts[0].ran


def test_a_strategy_error_is_reported_with_the_chips_left_on_the_table(velmora, monkeypatch):
    def lost_screen(self, casino, table, n):
        raise RuntimeError("screen lost")

    monkeypatch.setattr(SimKestrova, "click_on_number", lost_screen)
    run, _, _ = quiet_play(SessionSettings(seed=3))  # Step 1 loses, Step 2 clicks numbers

    assert isinstance(run.error, RuntimeError)
    state = table_state(run)[0]
    assert "chips still on the table (11.00 EUR)" in state and "split 8-11 1.00" in state
    assert run.ledger.strategy is None


def test_the_books_agree_over_many_sessions(velmora):
    disagreeing = []
    for seed in range(1, 41):
        run, _, _ = quiet_play(SessionSettings(seed=seed))
        if not run.ledger.agrees:
            disagreeing.append(seed)
    assert disagreeing == []


def test_in_test_mode_the_typed_results_are_the_wheels_and_the_strategys(velmora):
    typed = iter(["5", "8", "0", "x", "0", "17", "2", "33", "11"])
    settings = SessionSettings(seed=3, test_mode=True)
    with contextlib.redirect_stdout(io.StringIO()):
        run = play(settings, None, say=silent, typed_prompt=lambda prompt: next(typed))

    assert run.error is None
    assert [r.result for r in run.table.rounds] == [5, 8, 0, 0, 17, 2, 33, 11]
    assert run.ledger.agrees and run.final_balance == 624.0


def test_a_session_leaves_the_host_modules_and_the_strategy_as_it_found_them(velmora):
    import sys

    host_modules = (sys.modules["Kestrova"], sys.modules["Vistrel"])
    bound_before = (velmora.Kestrova, velmora.Vistrel, velmora.time, velmora.test)
    quiet_play(SessionSettings(seed=3))
    assert (sys.modules["Kestrova"], sys.modules["Vistrel"]) == host_modules
    assert (velmora.Kestrova, velmora.Vistrel, velmora.time, velmora.test) == bound_before
