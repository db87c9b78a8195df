"""The live session written out as plain Python, step by step in its documented
order: settings from `number`, layout, start-up, the spin loop, placement and
the session end.

Run against the same recording host as the module, it shows what the module
must do: the same host calls, the same exception (type and text) and, for a
number type of the host's own, the same operations on it in the same order.
Only the settings file route (`number == 0`) is left out.
"""

from references.table_layout import CORNERS, SPLITS, STRAIGHTS

NO_RESULT = 4294967295
MAX_INDEX = {
    "straight_up": 0,
    "split": 1,
    "street": 2,
    "corner": 3,
    "double_street": 4,
    "dozen_or_column": 5,
    "even_chance": 6,
}
SENDER = "velmora-reports@example.com"


def velmora_strategy(
    module, casino, table, currency, base_unit, initial_balance, goal, max_loss, number, to_addr, version, liveStats
):
    """`module` supplies Kestrova, Vistrel, time, datetime and test as the
    loaded Velmora module would look them up."""
    Kestrova, time = module.Kestrova, module.time

    # Settings from the argument.
    if number == 0:
        raise NotImplementedError("the model takes its settings from `number` only")
    try:
        waitN = max(0, int(float(number[0] if isinstance(number, (list, tuple)) else number)))
    except Exception:
        waitN = 0
    try:
        step3_inc = float(number[1]) if isinstance(number, (list, tuple)) and len(number) > 1 else 1.0
        if not step3_inc > 0:  # NaN too
            step3_inc = 1.0
    except Exception:
        step3_inc = 1.0

    # Layout and session operations.
    STRAIGHT_SET = set(STRAIGHTS)
    balance = None

    def normalize_result(x):
        try:
            return x if type(x) is int else int(x)
        except Exception:
            return NO_RESULT

    def limit_ok(kind, per_area_amt):
        try:
            amount = round(per_area_amt, 2)
            return bool(amount <= Kestrova.max_bets(casino, table)[MAX_INDEX[kind]])
        except Exception:
            return True

    def tail_misses_vs_17(recent_list):
        count = 0
        for entry in reversed(recent_list):
            if normalize_result(entry) in STRAIGHT_SET:
                break
            count += 1
        return count

    def reset_to_step1(step, is_waiting, miss_wait, step3_mult, waitN):
        step, step3_mult = 1, 2.0
        if waitN > 0:
            is_waiting, miss_wait = True, 0
        return step, is_waiting, miss_wait, step3_mult

    def place_group(per_amt, regions, click, click_args):
        a = round(per_amt, 2)
        if a <= 0 or not regions:
            return
        unit_counts = Kestrova.find_best_combination(casino, table, currency, a, version)
        for bu, cnt in unit_counts.items():
            Kestrova.click_at_base_unit(casino, table, currency, bu, balance, initial_balance, version)
            for region in regions:
                args = click_args(region)
                for _ in range(cnt):
                    getattr(Kestrova, click)(casino, table, *args)
                    time.sleep(0.05)

    def place_splits_oldway(per_amt, pairs):
        place_group(per_amt, pairs, "click_on_cheval", lambda pair: tuple(pair))

    def place_straights_oldway(per_amt, nums):
        place_group(per_amt, nums, "click_on_number", lambda nb: (nb,))

    def place_corners_oldway(per_amt, tl_indices):
        place_group(per_amt, tl_indices, "click_on_square", lambda tl: (tl,))

    def place_combined_regions_equal_optimized(per_area_amt):
        a = round(per_area_amt, 2)
        if a <= 0:
            return
        regions = (
            [("split", p) for p in SPLITS] + [("straight", n) for n in STRAIGHTS] + [("corner", tl) for tl in CORNERS]
        )
        K = len(regions)
        T = round(a * K, 2)
        if K == 0 or T <= 0:
            return
        res = Kestrova.optimize_bet_placement(casino, table, currency, K, T, version)
        if res == "Old way":
            place_splits_oldway(a, SPLITS)
            place_straights_oldway(a, STRAIGHTS)
            place_corners_oldway(a, CORNERS)
            return
        bets, doubles = res
        for i in range(len(bets)):
            if bets[i] != 0:
                Kestrova.click_at_base_unit(casino, table, currency, bets[i], balance, initial_balance, version)
                for kind, payload in regions:
                    if kind == "split":
                        Kestrova.click_on_cheval(casino, table, payload[0], payload[1])
                    elif kind == "straight":
                        Kestrova.click_on_number(casino, table, payload)
                    else:
                        Kestrova.click_on_square(casino, table, payload)
                    time.sleep(0.05)
            if doubles[i] != 0:
                for _ in range(doubles[i]):
                    time.sleep(0.5 if casino == "Stake_us" else 0.2)
                    Kestrova.click_at_double(casino, table, initial_balance, version)

    def place_dummy_coin():
        try:
            units = Kestrova.get_base_units(casino, table, currency)
            min_chip = min(units) if units else 0.01
            Kestrova.click_at_base_unit(casino, table, currency, min_chip, balance, initial_balance, version)
            Kestrova.click_on_black(casino, table)
            time.sleep(0.1)
            Kestrova.click_at_undo(casino, table, balance, initial_balance)
        except Exception:
            pass

    # Start-up.
    mute_called = message_told = False
    while Kestrova.is_light(casino, table):
        if not mute_called:
            Kestrova.mute(casino, table)
            mute_called = True
        if not message_told:
            Kestrova.speak_message()
            time.sleep(7)
            Kestrova.speak_message()
            message_told = True
    recent = []
    if Kestrova.bet_time_closed(casino, table):
        time.sleep(0.2)
        if Kestrova.can_I_bet(casino, table):
            for k in range(13, 0, -1):
                recent.append(normalize_result(Kestrova.result_check(casino, table, k)))
    if Kestrova.bet_time_closed(casino, table):
        time.sleep(0.2)
        if Kestrova.can_I_bet(casino, table):
            r14 = normalize_result(Kestrova.result_check(casino, table, 1))
            if not recent or recent[-1] != r14:
                recent.append(r14)
    start_time = time.time()
    label = "Velmora"
    initial_balance = round(initial_balance, 2)
    balance = last_peak = initial_balance
    goal = round(goal, 2)
    max_loss = round(max_loss, 2)
    spin, spins, balances, step, step3_mult = 1, [], [], 1, 2.0
    is_waiting, miss_wait = waitN > 0, 0
    if is_waiting:
        miss_wait = tail_misses_vs_17(recent)
        if miss_wait >= waitN:
            is_waiting, miss_wait = False, 0
    # liveStats is tested at every use; one that turns true only later finds
    # no chart window and feeds none (the module's rule).
    chart = None
    if liveStats:
        chart = module.Vistrel.VistrelPlot("Live Stats", label, "assets/Kestrova_logo.ico", initial_balance)
        chart.update_graph(label, [0], [initial_balance], 0)
        chart.keep_alive()

    # A unit of 0 (as the analysis tools take it) never moves the balance:
    # unless the stop tests already hold, the session would never end.
    if type(base_unit) in (int, bool, float) and base_unit == 0:
        if not (balance < initial_balance - max_loss or balance >= initial_balance + goal):
            raise ValueError(
                "base_unit is 0: every stake is 0, the balance can never move and the session would never end"
            )

    # Spin loop. A Step-3 round at ladder 2.0 is placed by repeat + double
    # only when the round before was a Step-2 round (the module's rule).
    last_bet_step = 0
    while True:
        if step == 1:
            split_unit, straight_unit, corner_unit = base_unit, 0.0, 0.0
            K_regions = len(SPLITS)
        elif step == 2:
            split_unit, straight_unit, corner_unit = base_unit, base_unit, 0.0
            K_regions = len(SPLITS) + len(STRAIGHTS)
        else:
            split_unit = base_unit * step3_mult
            straight_unit = base_unit * step3_mult
            corner_unit = base_unit * step3_mult
            K_regions = len(SPLITS) + len(STRAIGHTS) + len(CORNERS)
        if split_unit > 0 and not limit_ok("split", split_unit):
            break
        if straight_unit > 0 and not limit_ok("straight_up", straight_unit):
            break
        if corner_unit > 0 and not limit_ok("corner", corner_unit):
            break
        per_area_for_total = base_unit if step <= 2 else base_unit * step3_mult
        total_bet = round(per_area_for_total * K_regions, 2)
        if not is_waiting:
            if balance - total_bet < initial_balance - max_loss:
                break
            if balance >= initial_balance + goal:
                break

        placed_bet = False
        if Kestrova.can_I_bet(casino, table):
            spins.append(spin - 1)
            balances.append(balance)
            if liveStats and chart is not None:
                chart.update_graph(label, spins, balances, 0 if is_waiting else total_bet)
                chart.keep_alive()
            if is_waiting:
                place_dummy_coin()
            else:
                if step == 1:
                    place_splits_oldway(base_unit, SPLITS)
                elif step == 2:
                    Kestrova.click_at_repeat(casino, table, initial_balance, version)
                    time.sleep(0.2)
                    place_straights_oldway(base_unit, STRAIGHTS)
                elif step == 3 and step3_mult == 2.0 and last_bet_step == 2:
                    Kestrova.click_at_repeat(casino, table, initial_balance, version)
                    time.sleep(0.2)
                    place_corners_oldway(base_unit, CORNERS)
                    Kestrova.click_at_double(casino, table, initial_balance, version)
                    print("[VL] Step 3 entry: repeat + add corners + double once \u2192 2\u00d7 base on all regions")
                else:
                    per_area = round(base_unit * step3_mult, 2)
                    place_combined_regions_equal_optimized(per_area)
                    print(f"[VL] Step3 place: per-area={per_area:.2f} on all regions via optimize")
                last_bet_step = step
                balance = round(balance - total_bet, 2)
                placed_bet = True

        if Kestrova.bet_time_closed(casino, table):
            time.sleep(0.2)
            if Kestrova.can_I_bet(casino, table):
                spin += 1
                if module.test:
                    raise NotImplementedError("the model reads results from the table only")
                r = normalize_result(Kestrova.result_check(casino, table, 1))
                recent.append(r)
                if len(recent) > 1000:
                    recent = recent[-1000:]
                if is_waiting:
                    miss_wait = 0 if r in STRAIGHT_SET else miss_wait + 1
                    if miss_wait >= waitN:
                        is_waiting, miss_wait = False, 0
                if placed_bet:
                    payout = 0.0
                    if step >= 2 and r in STRAIGHT_SET:
                        payout += 36.0 * (base_unit if step == 2 else base_unit * step3_mult)
                    split_amt = base_unit if step <= 2 else base_unit * step3_mult
                    for a, b in SPLITS:
                        if r == a or r == b:
                            payout += 18.0 * split_amt
                    if step >= 3:
                        corner_amt = base_unit * step3_mult
                        for tl in CORNERS:
                            if r in (tl, tl + 1, tl + 3, tl + 4):
                                payout += 9.0 * corner_amt
                    if payout > 0.0:
                        prev_peak = last_peak
                        balance = round(balance + round(payout, 2), 2)
                        if balance > last_peak:
                            last_peak = balance
                        if step < 3 or balance >= prev_peak:
                            step, is_waiting, miss_wait, step3_mult = reset_to_step1(
                                step, is_waiting, miss_wait, step3_mult, waitN
                            )
                        else:
                            prev = step3_mult
                            step3_mult = max(2.0, step3_mult - step3_inc)
                            print(
                                f"[VL] Step3 win: not in profit, ladder {prev} \u2192 {step3_mult} (\u2212{step3_inc})"
                            )
                    elif step < 3:
                        step += 1
                        if step == 3:
                            step3_mult = 2.0
                            print(f"[VL] Enter Step 3: ladder = {step3_mult}")
                    else:
                        prev = step3_mult
                        step3_mult = step3_mult + step3_inc
                        print(f"[VL] Step3 loss: ladder {prev} \u2192 {step3_mult} (+{step3_inc})")

        if balance < initial_balance - max_loss:
            break
        if balance >= initial_balance + goal:
            break

    # Session end.
    spins.append(spin - 1)
    balances.append(balance)
    if liveStats and chart is not None:
        chart.update_graph(label, spins, balances, 0)
        chart.keep_alive()
    if balance >= initial_balance + goal:
        outcome = "Won"
    elif balance < initial_balance - max_loss:
        outcome = "Lost"
    elif balance == initial_balance:
        outcome = "Tied"
    else:
        outcome = "Table Limit"
    end_time = time.time()
    total_time = Kestrova.format_time(int(end_time - start_time))
    formatted_date = module.datetime.now().date().strftime("%d/%m/%Y")
    Kestrova.save_balance(spins)
    Kestrova.save_balance(balances)
    Kestrova.save_data([formatted_date, casino, label, base_unit, initial_balance, goal, balance, outcome, total_time])
    Kestrova.send_email(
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
        label,
        from_addr=SENDER,
    )
    if liveStats and chart is not None:
        chart.run()
