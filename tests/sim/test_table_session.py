"""Whole Velmora sessions on the simulated table, checked against the table's own account."""

import contextlib
import csv
import io
import json
import tracemalloc

import pytest

from velmora_sim import many
from velmora_sim.kestrova import SimKestrova
from velmora_sim.output import silent
from velmora_sim.session import _TypedResults, play, table_state
from velmora_sim.settings import Settings


def quiet_play(settings, folder=None):
    lines = []
    with contextlib.redirect_stdout(io.StringIO()) as printed:
        run = play(settings, folder, say=lines.append)
    return run, lines, printed.getvalue()


def test_a_seeded_session_plays_to_its_end_and_the_books_agree(velmora, tmp_path):
    run, table_lines, printed = quiet_play(Settings(seed=3), tmp_path)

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
    first, _, _ = quiet_play(Settings(seed=14, base_unit=2, goal=80))
    second, _, _ = quiet_play(Settings(seed=14, base_unit=2, goal=80))
    assert [r.result for r in first.table.rounds] == [r.result for r in second.table.rounds]
    assert first.record[1:] == second.record[1:]


def test_a_base_unit_the_chips_cannot_form_is_explained_by_chip_rounding(velmora):
    run, table_lines, _ = quiet_play(Settings(seed=4, base_unit=0.15))
    assert run.error is None
    assert run.ledger.difference != 0
    assert run.ledger.agrees
    assert run.ledger.causes.unformed < 0 and run.ledger.causes.refused == 0
    assert run.ledger.difference == run.ledger.causes.total
    assert "stake the table's chips cannot form" in "\n".join(run.ledger.lines())


def test_the_balance_chart_is_drawn(velmora, tmp_path):
    pytest.importorskip("matplotlib")
    run, _, _ = quiet_play(Settings(seed=3, live_stats=True), tmp_path)
    assert run.chart_png.name == "balance_chart.png"
    assert (tmp_path / "live_stats.png").read_bytes()[:4] == b"\x89PNG"
    assert run.vistrel.charts[0].ran


def test_a_strategy_error_is_reported_with_the_chips_left_on_the_table(velmora, monkeypatch):
    def lost_screen(self, casino, table, n):
        raise RuntimeError("screen lost")

    monkeypatch.setattr(SimKestrova, "click_on_number", lost_screen)
    run, _, _ = quiet_play(Settings(seed=3))  # Step 1 loses, Step 2 clicks numbers

    assert isinstance(run.error, RuntimeError)
    state = table_state(run)[0]
    assert "chips still on the table (11.00 EUR)" in state and "split 8-11 1.00" in state
    assert run.ledger.strategy is None


def test_the_books_agree_over_many_sessions(velmora):
    disagreeing = []
    for seed in range(1, 41):
        run, _, _ = quiet_play(Settings(seed=seed))
        if not run.ledger.agrees:
            disagreeing.append(seed)
    assert disagreeing == []


def test_in_test_mode_the_typed_results_are_the_wheels_and_the_strategys(velmora):
    typed = iter(["5", "8", "0", "x", "0", "17", "2", "33", "11"])
    settings = Settings(seed=3, test_mode=True)
    with contextlib.redirect_stdout(io.StringIO()):
        run = play(settings, None, say=silent, typed_prompt=lambda prompt: next(typed))

    assert run.error is None
    assert [r.result for r in run.table.rounds] == [5, 8, 0, 0, 17, 2, 33, 11]
    assert run.ledger.agrees and run.final_balance == 624.0


def test_a_session_leaves_the_host_modules_and_the_strategy_as_it_found_them(velmora):
    import sys

    host_modules = (sys.modules["Kestrova"], sys.modules["Vistrel"])
    bound_before = (velmora.Kestrova, velmora.Vistrel, velmora.time, velmora.test)
    quiet_play(Settings(seed=3))
    assert (sys.modules["Kestrova"], sys.modules["Vistrel"]) == host_modules
    assert (velmora.Kestrova, velmora.Vistrel, velmora.time, velmora.test) == bound_before


def test_a_loss_limit_stop_names_the_stake_the_strategy_would_have_placed_next(velmora):
    run, _, _ = quiet_play(Settings(seed=5, goal=400))
    reason = run.stop_reason
    assert run.outcome == "Table Limit" and reason.startswith("loss limit: the next stake, ")
    stake = float(reason.split("the next stake, ")[1].split()[0])
    # the same seed with room below the floor plays on: its next round holds exactly that stake
    longer, _, _ = quiet_play(Settings(seed=5, goal=400, loss_limit=500))
    stopped_at = len(run.table.rounds)
    assert [r.result for r in longer.table.rounds[:stopped_at]] == [r.result for r in run.table.rounds]
    assert longer.table.rounds[stopped_at].staked == round(stake * 100)


def test_a_stake_over_the_table_maximum_is_named_with_its_kind_amount_and_limit(velmora):
    # EUR splits take at most 200: 20 x ladder 2, 12, 22 ...
    run, _, _ = quiet_play(Settings(seed=3, base_unit=20, balance=5000, goal=5000, loss_limit=5000, ladder_step=10))
    last_per_region = max(run.table.rounds[-1].stakes.values())
    assert run.outcome == "Table Limit"
    assert run.stop_reason == (
        f"table maximum: the next stake of {last_per_region / 100 + 200:.2f} per split (Step 3, ladder "
        f"{last_per_region / 2000 + 10}) "
        "is above the table's split maximum of 200.00"
    )


def test_the_records_carry_the_runs_settings_and_stop_reason_beside_the_hosts_fields(velmora, tmp_path):
    run, _, _ = quiet_play(Settings(seed=3, wait=2, ladder_step=0.5, currency="GBP"), tmp_path)
    (row,) = list(csv.DictReader(open(tmp_path / "sessions.csv")))
    assert list(row)[:9] == [
        "date",
        "casino",
        "strategy",
        "base_unit",
        "initial_balance",
        "goal",
        "final_balance",
        "outcome",
        "duration",
    ]
    assert (row["outcome"], row["final_balance"]) == (run.outcome, str(run.final_balance))
    assert {name: row[name] for name in ("seed", "currency", "loss_limit", "ladder_step", "wait", "spins")} == {
        "seed": "3",
        "currency": "GBP",
        "loss_limit": "200",
        "ladder_step": "0.5",
        "wait": "2",
        "spins": str(run.spins_read),
    }
    assert row["stop_reason"] == run.stop_reason and run.stop_reason.startswith("goal reached")
    report = run.records.mails[0].get_content()
    assert f"Stopped because: {run.stop_reason}" in report and "Seed:            3" in report
    assert set(json.loads((tmp_path / "balance_lists.json").read_text())) == {"spins", "balances"}


@pytest.mark.parametrize("typed", ["\u0663", "\uff13", "37", "-1", "1.5", ""])
def test_test_mode_takes_the_ascii_numbers_0_to_36_only(typed):
    entries = iter([typed, "3"])
    said = []
    results = _TypedResults(lambda prompt: next(entries), said.append)
    assert results.next_result() == 3
    assert said == [f"[table] {typed!r} is not a number from 0 to 36; type it again (q to quit)"]


def test_many_sessions_keep_none_of_the_strategys_printed_lines(velmora, monkeypatch):
    real_play = many.play

    def printing_play(settings, folder, say):
        for _ in range(20_000):  # 20 MB of lines, as a session with a long wait prints
            print("x" * 1000)
        return real_play(settings, folder, say=say)

    monkeypatch.setattr(many, "play", printing_play)
    tracemalloc.start()
    try:
        played = many.play_many(Settings(seed=3).as_played(), 2, progress=iter)
        _, peak = tracemalloc.get_traced_memory()
    finally:
        tracemalloc.stop()
    assert [summary.seed for summary in played.summaries] == [3, 4]
    assert peak < 10_000_000
