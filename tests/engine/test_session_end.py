"""The end of a session: outcome, duration, the saves and the report."""

import types

import pytest
from helpers.session_helpers import play, record


@pytest.mark.parametrize(
    "spins, overrides, balance, outcome",
    [
        ([17], dict(goal=10), 125.0, "Won"),
        ([8], dict(goal=7), 107.0, "Won"),  # exactly at the goal
        ([], dict(goal=-5), 100, "Won"),  # a negative goal is met at once
        ([], dict(max_loss=-5), 100, "Lost"),  # below the loss line from the start
        ([], dict(max_loss=-0.01), 100, "Lost"),  # a cent below the loss line
        ([], dict(max_loss=10), 100, "Tied"),  # the first stake of 11 would cross: back at the start
        ([5], dict(max_loss=11), 89, "Table Limit"),  # exactly on the loss line
        ([5], dict(max_loss=20), 89, "Table Limit"),  # stopped, neither won nor lost
        ([17, 5, 5], dict(goal=30, max_loss=40), 87.0, "Table Limit"),
    ],
)
def test_outcome_comes_from_the_final_balance(velmora, host, spins, overrides, balance, outcome):
    host.results(spins=spins)
    play(velmora, **dict(dict(initial_balance=100, max_loss=20, goal=10), **overrides))
    assert record(host)[6:8] == [balance, outcome]


def test_start_values_are_rounded_and_reported(velmora, host):
    host.results(spins=[])
    host.answer("max_bets", [100, 0.5])  # stops at once
    play(velmora, base_unit=1.005, initial_balance=100.125, goal=10.004, max_loss=5.555)
    rec = record(host)
    assert rec[3:8] == [1.005, 100.12, 10.0, 100.12, "Tied"]


def test_duration_is_truncated_to_whole_seconds(velmora, host, monkeypatch):
    stamps = iter([1000.0, 1059.9])
    monkeypatch.setattr(velmora, "time", types.SimpleNamespace(time=lambda: next(stamps), sleep=lambda s: None))
    host.results(spins=[])
    host.answer("format_time", lambda seconds: f"<{seconds!r}>")
    play(velmora, goal=0)
    assert host.calls_to("format_time") == [(59,)]
    assert record(host)[8] == "<59>"


def test_end_sequence_with_the_chart(velmora, host):
    host.results(spins=[5])
    play(velmora, initial_balance=100, max_loss=20, goal=10, liveStats=True)
    tail = host.after("chart.update_graph", 3)
    assert [name for name, _, _ in tail] == [
        "chart.update_graph",
        "chart.keep_alive",
        "format_time",
        "save_balance",
        "save_balance",
        "save_data",
        "send_email",
        "chart.run",
    ]
    assert tail[0][1] == ("Velmora", [0, 1], [100, 89], 0)
    assert tail[3][1] == ([0, 1],) and tail[4][1] == ([100, 89],)


def test_no_chart_operation_without_live_stats(velmora, host):
    host.results(spins=[5])
    play(velmora, initial_balance=100, max_loss=20, liveStats=0)
    assert not [name for name in host.names() if name.startswith("chart.") or name == "VistrelPlot"]


def test_report_values_and_types(velmora, host):
    host.results(spins=[17])
    play(
        velmora,
        casino="Lumen",
        table=7,
        currency="EUR",
        base_unit=2,
        initial_balance=200,
        goal=20,
        max_loss=50,
        to_addr="p@example.org",
    )
    assert record(host) == ["05/03/2026", "Lumen", "Velmora", 2, 200, 20, 250.0, "Won", "0:00:00"]
    (email,) = [call for call in host.calls if call[0] == "send_email"]
    assert email[1] == ("Lumen", 7, "p@example.org", "Won", "EUR", 2, 200, 250.0, 20, "0:00:00", "Velmora")
    assert email[2] == {"from_addr": "velmora-reports@example.com"}


@pytest.mark.parametrize(
    "failing, last",
    [("save_balance", "save_balance"), ("save_data", "save_data"), ("send_email", "send_email")],
)
def test_a_failing_report_step_skips_the_rest(velmora, host, failing, last):
    error = OSError("disk full")
    host.results(spins=[5])
    host.fail(failing, error)
    with pytest.raises(OSError) as caught:
        play(velmora, initial_balance=100, max_loss=20, liveStats=True)
    assert caught.value is error
    assert host.names()[-1] == last
    assert "chart.run" not in host.names()
