"""The round cycle on the virtual clock, the light period, and what the host keeps."""

import csv
import email
import json

import pytest

from velmora_sim.clock import VirtualClock
from velmora_sim.output import silent
from velmora_sim.records import Records, format_time
from velmora_sim.vistrel import SimVistrel


def test_each_result_is_read_once_per_round_in_the_strategys_cycle(driver):
    # the strategy: can I bet? -> place -> betting closed? -> can I bet? -> newest result
    read = []
    for result in (17, 4, 29):
        driver.queued.insert(0, result)
        assert driver.can_I_bet() is True
        driver.chip(1)
        driver.click_on_cheval(14, 17)
        assert driver.bet_time_closed() is True
        driver.clock.sleep(0.2)
        assert driver.can_I_bet() is True
        read.append(driver.result_check(1))
    assert read == [17, 4, 29]
    assert [(r.result, r.staked, r.paid) for r in driver.table.rounds] == [(17, 100, 1800), (4, 100, 0), (29, 100, 0)]


def test_the_questions_wait_on_the_clock_for_their_answer(driver):
    table = driver.table
    assert driver.can_I_bet() is True and driver.clock.time() == 0  # open at once
    driver.bet_time_closed()
    assert driver.clock.time() == pytest.approx(table.betting_seconds)
    assert driver.bet_time_closed() is True  # already closed: no wait
    assert driver.clock.time() == pytest.approx(table.betting_seconds)
    driver.queued.insert(0, 7)
    driver.can_I_bet()
    assert driver.clock.time() == pytest.approx(table.betting_seconds + table.spin_seconds)
    assert table.round == 2 and driver.result_check(1) == 7


def test_rounds_play_out_while_nobody_asks(driver):
    driver.queued[:0] = [3, 2, 1]
    driver.clock.sleep(3 * 25 + 1)
    assert [driver.result_check(k) for k in (1, 2, 3)] == [3, 2, 1]
    assert driver.result_check(99) is None


def test_the_table_is_light_for_the_configured_time(driver):
    driver.host.light_until = 10
    answers = []
    while driver.is_light():
        answers.append(driver.clock.time())
    assert answers and driver.clock.time() >= 10


def test_operations_for_another_table_raise(driver):
    with pytest.raises(ValueError, match="no table"):
        driver.host.can_I_bet("Other Casino", "Table 9")
    with pytest.raises(ValueError, match="plays in EUR"):
        driver.host.get_base_units("Test Casino", "Table 9", "USD")


@pytest.mark.parametrize(
    "seconds, text", [(0, "0:00:00"), (59, "0:00:59"), (59.9, "0:00:59"), (3661, "1:01:01"), (36000, "10:00:00")]
)
def test_format_time(seconds, text):
    assert format_time(seconds) == text


def test_virtual_clock_refuses_negative_sleeps():
    clock = VirtualClock(start=100)
    clock.sleep(2.5)
    assert clock.time() == 102.5
    with pytest.raises(ValueError):
        clock.sleep(-1)


def test_records_are_written_as_csv_json_and_eml(tmp_path):
    records = Records(tmp_path)
    records.save_balance([0, 1, 2])
    records.save_balance([500.0, 489.0, 526.0])
    records.save_data(["14/12/2026", "Casino", "Velmora", 1, 500.0, 50.0, 526.0, "Won", "0:03:00"])
    records.send_email(
        "Casino",
        "T1",
        "me@example.com",
        "Won",
        "EUR",
        1,
        500.0,
        526.0,
        50.0,
        "0:03:00",
        "Velmora",
        from_addr="bot@example.com",
    )

    assert json.loads((tmp_path / "balance_lists.json").read_text()) == {
        "spins": [0, 1, 2],
        "balances": [500.0, 489.0, 526.0],
    }
    rows = list(csv.reader(open(tmp_path / "sessions.csv")))
    assert rows[0][0] == "date" and rows[1][6:8] == ["526.0", "Won"]
    message = email.message_from_bytes(records.mail_files[0].read_bytes())
    assert (message["From"], message["To"]) == ("bot@example.com", "me@example.com")
    body = message.get_payload()
    assert "Outcome:         Won" in body and "Profit:          +26.00 EUR" in body
    with pytest.raises(ValueError):
        records.save_data([1, 2, 3])


def test_live_chart_records_updates_and_draws_them(tmp_path):
    pytest.importorskip("matplotlib")
    vistrel = SimVistrel(tmp_path, show=False, say=silent)
    plot = vistrel.VistrelPlot("Live Stats", "Velmora", "assets/icon.ico", 500.0)
    plot.update_graph("Velmora", [0], [500.0], 0)
    plot.update_graph("Velmora", [0, 1], [500.0, 489.0], 11.0)
    plot.keep_alive()
    plot.run()
    assert (plot.xs, plot.ys, plot.stakes) == ([0, 1], [500.0, 489.0], {1: 11.0})
    assert plot.png.read_bytes()[:8] == b"\x89PNG\r\n\x1a\n"


@pytest.mark.parametrize(
    "goal, goal_drawn",
    [(50, True), (5000, False)],  # a goal far out of reach would flatten the curve: only its legend entry remains
)
def test_the_balance_chart_keeps_the_curve_readable_and_the_limit_line_visible(goal, goal_drawn):
    pytest.importorskip("matplotlib")
    from velmora_sim import chart

    figure = chart.balance_figure(
        [0, 1, 2, 3], [500, 489, 462, 500], initial=500, goal=goal, loss_limit=200, stakes=[(1, 11), (2, 27)]
    )
    balance_axes, stake_axes = figure.axes
    low, high = balance_axes.get_ylim()
    lines = {line.get_label(): line for line in balance_axes.get_lines()}
    assert "loss limit 300.00" in lines and low <= 300
    assert (f"goal {500 + goal:.2f}" in lines) == goal_drawn
    assert (high >= 500 + goal) == goal_drawn
    assert [patch.get_height() for patch in stake_axes.patches] == [11, 27]  # the stakes sit in their own panel
