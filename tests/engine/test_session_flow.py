"""Whole sessions through Velmora_Strategy: what the host sees, in order."""

import pytest
from helpers.session_helpers import final_balance, pass_calls, play, record

from references.table_layout import CORNERS, SPLITS, STRAIGHTS

C, T, CUR, V = "Lumen", "T1", "USD", "v2"


def region_clicks(chip, balance, initial, name, regions):
    calls = [("click_at_base_unit", (C, T, CUR, chip, balance, initial, V), {})]
    for region in regions:
        args = (C, T, *region) if isinstance(region, tuple) else (C, T, region)
        calls += [(name, args, {}), ("sleep", (0.05,), {})]
    return calls


def result_read():
    return [
        ("bet_time_closed", (C, T), {}),
        ("sleep", (0.2,), {}),
        ("can_I_bet", (C, T), {}),
        ("result_check", (C, T, 1), {}),
    ]


def test_startup_reads_history_oldest_first_then_the_latest_result(velmora, host):
    host.answer("is_light", False)
    host.results(spins=[], history=list(range(1, 14)), latest=20)
    host.answer("max_bets", [100, 0.5])  # the first pass stops at the split limit
    play(velmora, liveStats=True)
    startup = host.calls[: host.names().index("max_bets")]
    expected = [
        ("is_light", (C, T), {}),
        ("bet_time_closed", (C, T), {}),
        ("sleep", (0.2,), {}),
        ("can_I_bet", (C, T), {}),
    ]
    expected += [("result_check", (C, T, k), {}) for k in range(13, 0, -1)]
    expected += [("bet_time_closed", (C, T), {}), ("sleep", (0.2,), {}), ("can_I_bet", (C, T), {})]
    expected += [("result_check", (C, T, 1), {})]
    expected += [
        ("VistrelPlot", ("Live Stats", "Velmora", "assets/Kestrova_logo.ico", 1000), {}),
        ("chart.update_graph", ("Velmora", [0], [1000], 0), {}),
        ("chart.keep_alive", (), {}),
    ]
    assert startup == expected


def test_light_check_mutes_once_and_speaks_twice_seven_seconds_apart(velmora, host):
    host.script("is_light", [True, True, True, False])
    host.answer("max_bets", [100, 0.5])
    play(velmora)
    assert host.calls[:7] == [
        ("is_light", (C, T), {}),
        ("mute", (C, T), {}),
        ("speak_message", (), {}),
        ("sleep", (7,), {}),
        ("speak_message", (), {}),
        ("is_light", (C, T), {}),
        ("is_light", (C, T), {}),
    ]
    assert type(host.calls[3][1][0]) is int


def test_step1_pass_order_with_the_chart(velmora, host):
    host.results(spins=[5])
    play(velmora, initial_balance=100, max_loss=20, liveStats=True)
    assert pass_calls(host, 1) == [
        ("max_bets", (C, T), {}),
        ("can_I_bet", (C, T), {}),
        ("chart.update_graph", ("Velmora", [0], [100], 11), {}),
        ("chart.keep_alive", (), {}),
        ("find_best_combination", (C, T, CUR, 1, V), {}),
        *region_clicks(1, 100, 100, "click_on_cheval", SPLITS),
        *result_read(),
    ]


def test_worked_session_stops_before_a_bet_that_could_cross_the_loss_limit(velmora, host):
    host.results(spins=[5])
    play(velmora, initial_balance=100, max_loss=20, goal=50)
    assert record(host)[4:8] == [100, 50, 89, "Table Limit"]
    assert type(final_balance(host)) is int  # no float payout was ever added
    # the Step-2 bet of 27 was never placed
    assert "click_at_repeat" not in host.names()


def test_step2_repeats_the_splits_then_adds_the_straights(velmora, host):
    host.results(spins=[0, 5])
    play(velmora, goal=5000, max_loss=50)  # the Step-3 entry bet would cross the limit
    step2 = pass_calls(host, 2)
    assert step2[:4] == [
        ("max_bets", (C, T), {}),
        ("max_bets", (C, T), {}),
        ("can_I_bet", (C, T), {}),
        ("click_at_repeat", (C, T, 1000, V), {}),
    ]
    assert step2[4:7] == [
        ("sleep", (0.2,), {}),
        ("find_best_combination", (C, T, CUR, 1, V), {}),
        ("click_at_base_unit", (C, T, CUR, 1, 989, 1000, V), {}),
    ]
    assert step2[5:-4] == [
        ("find_best_combination", (C, T, CUR, 1, V), {}),
        *region_clicks(1, 989, 1000, "click_on_number", STRAIGHTS),
    ]


def test_step3_entry_repeats_adds_corners_and_doubles_once(velmora, host, capsys):
    host.results(spins=[0, 0, 5])
    play(velmora, goal=5000, max_loss=150)
    entry = pass_calls(host, 3)
    body = entry[4:-4]  # after three limit queries and can_I_bet
    assert body == [
        ("click_at_repeat", (C, T, 1000, V), {}),
        ("sleep", (0.2,), {}),
        ("find_best_combination", (C, T, CUR, 1, V), {}),
        *region_clicks(1, 962, 1000, "click_on_square", CORNERS),
        ("click_at_double", (C, T, 1000, V), {}),
    ]
    assert entry[:3] == [("max_bets", (C, T), {})] * 3
    out = capsys.readouterr().out
    assert "[VL] Step 3 entry: repeat + add corners + double once \u2192 2\u00d7 base on all regions\n" in out


@pytest.mark.parametrize("casino, pause", [("Stake_us", 0.5), ("Lumen", 0.2)])
def test_continuation_follows_the_optimiser_plan(velmora, host, capsys, casino, pause):
    host.results(spins=[0, 0, 0, 5])
    host.answer("optimize_bet_placement", ([1, 0, 0.5], [2, 1, 0]))
    play(velmora, casino=casino, goal=5000, max_loss=250)
    plan_call = ("optimize_bet_placement", (casino, T, CUR, 31, 93.0, V), {})
    continuation = pass_calls(host, 4)
    start = continuation.index(plan_call)
    body = continuation[start + 1 : -4]
    regions = [("split", p) for p in SPLITS] + [("straight", n) for n in STRAIGHTS] + [("corner", c) for c in CORNERS]

    def clicks(chip):
        out = [("click_at_base_unit", (casino, T, CUR, chip, 900.0, 1000, V), {})]
        for kind, payload in regions:
            if kind == "split":
                out.append(("click_on_cheval", (casino, T, *payload), {}))
            elif kind == "straight":
                out.append(("click_on_number", (casino, T, payload), {}))
            else:
                out.append(("click_on_square", (casino, T, payload), {}))
            out.append(("sleep", (0.05,), {}))
        return out

    double = [("sleep", (pause,), {}), ("click_at_double", (casino, T, 1000, V), {})]
    assert body == clicks(1) + double * 2 + double + clicks(0.5)
    assert "[VL] Step3 place: per-area=3.00 on all regions via optimize\n" in capsys.readouterr().out


def test_continuation_falls_back_to_per_region_placement_on_old_way(velmora, host):
    host.results(spins=[0, 0, 0, 5])
    host.answer("find_best_combination", lambda c, t, cur, a, v: {2: 1, 1: 1} if a == 3.0 else {a: 1})
    play(velmora, goal=5000, max_loss=250)
    continuation = pass_calls(host, 4)
    breakdowns = [args for name, args, _ in continuation if name == "find_best_combination"]
    assert breakdowns == [(C, T, CUR, 3.0, V)] * 3
    chips = [args[3] for name, args, _ in continuation if name == "click_at_base_unit"]
    assert chips == [2, 1] * 3
    assert "click_at_double" not in [name for name, _, _ in continuation]


def test_ladder_climbs_on_step3_losses_with_exact_log_lines(velmora, host, capsys):
    host.results(spins=[0, 0, 0, 0])
    play(velmora, max_loss=250, goal=50)
    lines = [line for line in capsys.readouterr().out.splitlines() if line.startswith("[VL]")]
    assert lines == [
        "[VL] Enter Step 3: ladder = 2.0",
        "[VL] Step 3 entry: repeat + add corners + double once \u2192 2\u00d7 base on all regions",
        "[VL] Step3 loss: ladder 2.0 \u2192 3.0 (+1.0)",
        "[VL] Step3 place: per-area=3.00 on all regions via optimize",
        "[VL] Step3 loss: ladder 3.0 \u2192 4.0 (+1.0)",
    ]
    # staked 11, 27, 62, 93; the next bet of 124 would cross the loss limit
    # one point per placed bet (balance before its stake) and the final one
    assert host.calls_to("save_balance") == [([0, 1, 2, 3, 4],), ([1000, 989, 962, 900.0, 807.0],)]
    assert record(host)[6:8] == [807.0, "Table Limit"]


def test_step3_entry_payout_on_eleven_is_180(velmora, host):
    host.results(spins=[0, 0, 11])
    play(velmora, goal=80)
    assert record(host)[6:8] == [1080.0, "Won"]


def test_step3_win_below_peak_lowers_the_ladder_to_two_placed_as_an_equal_stake(velmora, host, capsys):
    # losses to ladder 3.0, then a win on 8 at ladder 3.0 (54 x 3 = 162 back on a stake of 93).
    # The table's repeat would put the 3-unit round back and double it: the
    # 2-unit spin that follows is placed as a whole instead.
    host.results(spins=[0, 0, 0, 8, 5, 5])
    play(velmora, goal=5000, max_loss=250)
    lines = [line for line in capsys.readouterr().out.splitlines() if line.startswith("[VL]")]
    assert lines[3:7] == [
        "[VL] Step3 place: per-area=3.00 on all regions via optimize",
        "[VL] Step3 win: not in profit, ladder 3.0 \u2192 2.0 (\u22121.0)",
        "[VL] Step3 place: per-area=2.00 on all regions via optimize",
        "[VL] Step3 loss: ladder 2.0 \u2192 3.0 (+1.0)",
    ]
    fifth = [call for call in pass_calls(host, 5) if call[0] in ("click_at_repeat", "optimize_bet_placement")]
    assert fifth == [("optimize_bet_placement", (C, T, CUR, 31, 62.0, V), {})]
    # 1000 - 11 - 27 - 62 - 93 + 162 - 62 - 93
    assert host.calls_to("save_balance")[1][0][-1] == 814.0


def test_step3_win_landing_exactly_on_the_peak_resets_to_step1(velmora, host, capsys):
    # ladder step 1.125: stakes 11, 27, 62 (ladder 2.0), then round(3.125 * 31, 2) = 96.88;
    # a win on 10 pays 36 + 18 + 9 units of 3.125 = 196.875, booked as 196.88:
    # 803.12 + 196.88 is 1000.0, the peak before the spin, so back to Step 1.
    host.results(spins=[0, 0, 0, 10, 17])
    play(velmora, number=[0, 1.125], goal=25, max_loss=250)
    # the balance before each bet, then the final one
    assert host.calls_to("save_balance")[1][0] == [1000, 989, 962, 900.0, 1000.0, 1025.0]
    assert not [line for line in capsys.readouterr().out.splitlines() if "win" in line]
    fifth = [call for call in pass_calls(host, 5) if call[0] in ("find_best_combination", "click_on_cheval")]
    assert fifth[:2] == [("find_best_combination", (C, T, CUR, 1, V), {}), ("click_on_cheval", (C, T, 8, 11), {})]
    assert record(host)[6:8] == [1025.0, "Won"]


def test_a_two_unit_spin_won_below_the_peak_is_not_repeated(velmora, host, capsys):
    # ladder step 0.5: 2.0 -> 2.5 -> 3.0, wins on 8 bring it down to 2.0; a win
    # there below the peak (949 - 62 + 108 = 995) keeps it at 2.0, and that
    # spin is placed as a whole again, never by repeating a Step-3 round.
    host.results(spins=[0, 0, 0, 0, 8, 8, 8, 5, 5, 5])
    play(velmora, number=[0, 0.5], goal=5000, max_loss=300)
    placements = [name for name, _, _ in host.calls if name in ("click_at_repeat", "optimize_bet_placement")]
    assert placements == ["click_at_repeat"] * 2 + ["optimize_bet_placement"] * 7
    lines = [line for line in capsys.readouterr().out.splitlines() if "win" in line]
    assert lines[-1] == "[VL] Step3 win: not in profit, ladder 2.0 \u2192 2.0 (\u22120.5)"
    assert host.calls_to("save_balance")[1][0] == [
        1000,
        989,
        962,
        900.0,
        822.5,
        891.5,
        949.0,
        995.0,
        933.0,
        855.5,
        762.5,
    ]


@pytest.mark.parametrize(
    "result, balance",
    [
        (17, 125.0),  # two splits: 36 units back
        ("17", 125.0),  # text is read as an integer
        (17.9, 125.0),  # truncated toward zero
        (" 8 ", 107.0),  # one split
        (True, 89),  # int(True) == 1: a miss
        ("17.0", 89),  # not an integer literal: an unreadable result
        (None, 89),
        ("", 89),
    ],
)
def test_spin_results_are_read_as_integers(velmora, host, result, balance):
    host.results(spins=[result])
    play(velmora, initial_balance=100, max_loss=20, goal=1)
    assert final_balance(host) == balance
    assert type(final_balance(host)) is type(balance)


def test_goal_zero_stops_before_anything_is_placed(velmora, host):
    host.results(spins=[])
    play(velmora, goal=0)
    assert host.names()[-6:] == ["max_bets", "format_time", "save_balance", "save_balance", "save_data", "send_email"]
    assert record(host)[7] == "Won"


PLACEMENT = {"click_at_base_unit", "click_on_cheval", "click_on_number", "click_on_square", "click_on_black"}


@pytest.mark.parametrize("unit", [0, 0.0, -0.0, False])
@pytest.mark.parametrize("number", [[0, 1.0], [2, 1.0]], ids=["betting", "waiting"])
def test_a_zero_unit_that_would_never_end_is_refused_before_any_chip(velmora, host, unit, number):
    host.results(spins=[], history=[11] * 13)
    with pytest.raises(ValueError, match="^base_unit is 0: .* the session would never end$"):
        play(velmora, base_unit=unit, number=number, liveStats=True)
    names = host.names()
    assert names[-3:] == ["VistrelPlot", "chart.update_graph", "chart.keep_alive"]  # after the whole start-up
    assert not PLACEMENT & set(names) and "can_I_bet" not in names[names.index("VistrelPlot") :]


@pytest.mark.parametrize(
    "unit, goal, max_loss, number, outcome",
    [
        (0, 0, 500, [0, 1.0], "Won"),
        (0.0, 0, 500, [2, 1.0], "Won"),  # after one dummy round
        (False, 500, -1, [0, 1.0], "Lost"),  # the floor lies above the balance
    ],
)
def test_a_zero_unit_that_stops_at_once_keeps_its_session(velmora, host, unit, goal, max_loss, number, outcome):
    host.results(spins=[5], history=[11] * 13)
    play(velmora, base_unit=unit, goal=goal, max_loss=max_loss, number=number)
    assert record(host)[6:8] == [1000, outcome]


def test_goal_zero_while_waiting_plays_one_dummy_round(velmora, host):
    host.results(spins=[5], history=[11] * 13)
    host.answer("get_base_units", [5, 0.1, 1])
    play(velmora, goal=0, number=[2, 1.0])
    assert pass_calls(host, 1) == [
        ("max_bets", (C, T), {}),
        ("can_I_bet", (C, T), {}),
        ("get_base_units", (C, T, CUR), {}),
        ("click_at_base_unit", (C, T, CUR, 0.1, 1000, 1000, V), {}),
        ("click_on_black", (C, T), {}),
        ("sleep", (0.1,), {}),
        ("click_at_undo", (C, T, 1000, 1000), {}),
        *result_read(),
        ("format_time", (0,), {}),
        ("save_balance", ([0, 1],), {}),
        ("save_balance", ([1000, 1000],), {}),
        ("save_data", (["05/03/2026", C, "Velmora", 1, 1000, 0, 1000, "Won", "0:00:00"],), {}),
        (
            "send_email",
            (C, T, "player@example.org", "Won", CUR, 1, 1000, 1000, 0, "0:00:00", "Velmora"),
            {"from_addr": "velmora-reports@example.com"},
        ),
    ]
    assert record(host)[6:8] == [1000, "Won"]


@pytest.mark.parametrize(
    "spins, max_loss, dummies, splits, balance",
    [
        # waitN 2: history ends on 11 (a hit), then 5, 11, 5, 6 -> miss_wait 1, 0, 1, 2
        ([5, 11, 5, 6, 0], 11, 4, 11, 89),
        # the Step-1 stake of 11 would cross a loss limit of 10: no test of it
        # while waiting, so both dummy rounds are played before the stop
        ([5, 6], 10, 2, 0, 100),
    ],
    ids=["then-bets", "stake-over-the-limit-while-waiting"],
)
def test_waiting_resumes_after_the_run_of_misses(velmora, host, spins, max_loss, dummies, splits, balance):
    host.results(spins=spins, history=[11] * 13)
    play(velmora, number=[2, 1.0], initial_balance=100, max_loss=max_loss, goal=100)
    assert host.names().count("click_on_black") == dummies
    assert host.names().count("click_on_cheval") == splits
    assert final_balance(host) == balance


@pytest.mark.parametrize(
    "history_tail, latest, wait, betting_at_once",
    [
        ([0, 5, 36], None, 3, True),
        ([0, 5, 11], None, 3, False),
        # the latest result read again is the same round: two misses, not three
        ([11, 5, 36], 36, 3, False),
        # a different latest result joins the history: the third miss
        ([11, 5, 36], 6, 3, True),
        ([11, 5, 36], 11, 3, False),
        # every result of the history misses: all 13 count
        ([0] * 13, None, 13, True),
        ([0] * 13, None, 14, False),
    ],
)
def test_startup_history_can_satisfy_the_wait(velmora, host, history_tail, latest, wait, betting_at_once):
    history = ([11] * 13 + history_tail)[-13:]
    host.results(spins=[5] * 4, history=history, latest=latest)
    play(velmora, number=[wait, 1.0], initial_balance=100, max_loss=11, goal=1)
    assert ("click_on_cheval" in [name for name, _, _ in pass_calls(host, 1)]) is betting_at_once


@pytest.mark.parametrize("latest, betting_at_once", [(5, True), (11, False)])
def test_the_latest_result_alone_counts_when_the_history_was_not_read(velmora, host, latest, betting_at_once):
    # betting is closed at the history's read: the latest result is the whole history
    host.script("can_I_bet", [False, True])
    host.results(spins=[5] * 3, history=[latest], latest=5)
    play(velmora, number=[1, 1.0], initial_balance=100, max_loss=11, goal=1)
    assert host.calls_to("result_check")[0] == (C, T, 1)
    assert ("click_on_cheval" in [name for name, _, _ in pass_calls(host, 1)]) is betting_at_once


def test_a_round_without_a_bet_is_read_but_not_settled(velmora, host):
    # the first round is closed at the placement point; its 17 would have won
    host.results(spins=[17, 5])
    host.script("can_I_bet", [True, True, False, True, True, True])
    play(velmora, max_loss=20)
    assert record(host)[6:8] == [989, "Table Limit"]
    assert host.calls_to("save_balance")[0] == ([1, 2],)


def test_table_limit_at_step1_ends_tied_without_betting(velmora, host):
    host.results(spins=[])
    host.answer("max_bets", [100, 0.5])
    play(velmora)
    assert record(host)[6:8] == [1000, "Tied"]
    assert "can_I_bet" not in host.names()[host.names().index("max_bets") :]


@pytest.mark.parametrize(
    "limits, base, stops",
    [
        ([100, 5.0], 5.004, False),  # rounds to the maximum: allowed
        ([100, 5.0], 5.006, True),
        ([100, 5.0], 5.0, False),
        (None, 10**6, False),  # no limits to learn: the bet goes
        ("oops", 10**6, False),
        ([100], 10**6, False),  # too short for the split index
        ([100, "x"], 10**6, False),  # does not compare with a number
    ],
)
def test_split_limit(velmora, host, limits, base, stops):
    host.results(spins=[17])
    host.answer("max_bets", limits)
    play(velmora, base_unit=base, initial_balance=10**8, max_loss=10**8, goal=1)
    assert ("click_on_cheval" not in host.names()) is stops


def test_limit_query_that_raises_counts_as_met(velmora, host):
    host.results(spins=[5])
    host.fail("max_bets", RuntimeError("screen not found"))
    play(velmora, initial_balance=100, max_loss=20, goal=1)
    assert final_balance(host) == 89


@pytest.mark.parametrize("index, spins", [(0, [0]), (3, [0, 0])])
def test_straight_and_corner_limits_use_their_own_index(velmora, host, index, spins):
    limits = [100] * 7
    limits[index] = 0.5
    host.results(spins=spins)
    host.answer("max_bets", limits)
    play(velmora)
    assert final_balance(host) == 1000 - (11 if index == 0 else 38)


def test_host_error_ends_the_session_unreported(velmora, host):
    error = ConnectionError("browser gone")
    host.results(spins=[0, 5])
    calls = []

    def click_on_number(*args):
        calls.append(args)
        if len(calls) == 3:
            raise error

    host.answer("click_on_number", click_on_number)
    with pytest.raises(ConnectionError) as caught:
        play(velmora)
    assert caught.value is error
    assert host.names()[-1] == "click_on_number"
    assert "save_data" not in host.names() and "send_email" not in host.names()


@pytest.mark.parametrize("failing", ["get_base_units", "click_at_base_unit", "click_on_black", "click_at_undo"])
def test_dummy_chip_swallows_ordinary_errors(velmora, host, failing):
    host.results(spins=[5], history=[11] * 13)
    host.fail(failing, ValueError("no chip"))
    play(velmora, number=[2, 1.0], goal=0)
    names = host.names()
    steps = ["get_base_units", "click_at_base_unit", "click_on_black", "sleep", "click_at_undo"]
    stop = steps.index(failing)
    start = names.index("get_base_units")
    assert names[start : start + stop + 1] == steps[: stop + 1]
    assert names[start + stop + 1] == "bet_time_closed"
    assert record(host)[7] == "Won"


def test_dummy_chip_lets_an_interrupt_through(velmora, host):
    host.results(spins=[5], history=[11] * 13)
    host.fail("click_on_black", KeyboardInterrupt())
    with pytest.raises(KeyboardInterrupt):
        play(velmora, number=[2, 1.0], goal=0)


def test_test_mode_takes_the_result_from_the_dialog(velmora, host, monkeypatch):
    import types

    dialogs = []
    roots = []

    class Root:
        def withdraw(self):
            roots.append("withdraw")

    monkeypatch.setattr(velmora, "tk", types.SimpleNamespace(Tk=lambda: roots.append("Tk") or Root()))
    monkeypatch.setattr(
        velmora, "simpledialog", types.SimpleNamespace(askstring=lambda *a: dialogs.append(a) or " 17 ")
    )
    monkeypatch.setattr(velmora, "test", 1)
    host.results(spins=[])
    play(velmora, initial_balance=100, max_loss=20, goal=10)
    assert dialogs == [("Input", "Enter the result:")]
    assert roots == ["Tk", "withdraw"]
    assert record(host)[6:8] == [125.0, "Won"]
    assert host.names().count("result_check") == 14


def test_test_mode_refuses_a_non_integer_answer(velmora, host, monkeypatch):
    import types

    monkeypatch.setattr(velmora, "tk", types.SimpleNamespace(Tk=lambda: types.SimpleNamespace(withdraw=lambda: None)))
    monkeypatch.setattr(velmora, "simpledialog", types.SimpleNamespace(askstring=lambda *a: None))
    monkeypatch.setattr(velmora, "test", 1)
    host.results(spins=[])
    with pytest.raises(TypeError):
        play(velmora)
    assert "save_data" not in host.names()
