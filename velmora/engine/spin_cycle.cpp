// The live session from start-up to the last pass of the spin loop.
//
// The loop has no clock of its own: it is paced by the host's answers to
// "has betting closed?" (bet_time_closed) and "may I bet now?" (can_I_bet)
// and by the fixed pauses below.
#include "velmora/engine/session.hpp"
#include "velmora/host/host.hpp"
#include "common/python/statements.hpp"

namespace velmora::engine {

namespace python = common::python;

namespace {

constexpr int kNoticeGap = 7;             // seconds between the two spoken notices
constexpr double kSettleDelay = 0.2;      // after betting closed, and after a repeat
constexpr int kHistoryLength = 13;        // results read from the table at start-up
constexpr Py_ssize_t kRecentLimit = 1000;  // results kept in `recent`

}  // namespace

Session::Session(const SessionArgs& args, const settings::SessionSettings& settings)
    : args_(args), waitN_(settings.waitN), step3_inc_(settings.step3_inc), layout_(build_layout()) {}

py::object Session::table_call(const char* operation) const {
    return host::kestrova(operation, args_.casino, args_.table);
}

void Session::pause(double seconds) const { host::sleep(seconds); }

void Session::play() {
    light_check();
    read_history();
    start_time_ = host::now();
    label_ = py::str("Velmora");
    set_start_values();
    open_chart();
    run_loop();
    finish();
}

// While the table is in its light condition: mute it once and speak the
// notice twice, then keep asking.
void Session::light_check() {
    bool mute_called = false;
    bool message_told = false;
    while (python::truthy(table_call("is_light"))) {
        if (!mute_called) {
            table_call("mute");
            mute_called = true;
        }
        if (!message_told) {
            host::kestrova("speak_message");
            host::sleep(kNoticeGap);
            host::kestrova("speak_message");
            message_told = true;
        }
    }
}

// The table's last 13 results (oldest first), then the latest one unless it
// is the same round as the last history entry.
void Session::read_history() {
    state_.recent = py::list();
    if (python::truthy(table_call("bet_time_closed"))) {
        pause(kSettleDelay);
        if (python::truthy(table_call("can_I_bet"))) {
            for (int k = kHistoryLength; k >= 1; --k) {
                state_.recent.append(normalize_result(host::kestrova("result_check", args_.casino, args_.table, k)));
            }
        }
    }
    if (python::truthy(table_call("bet_time_closed"))) {
        pause(kSettleDelay);
        if (python::truthy(table_call("can_I_bet"))) {
            py::object r14 = normalize_result(host::kestrova("result_check", args_.casino, args_.table, 1));
            const Py_ssize_t size = static_cast<Py_ssize_t>(state_.recent.size());
            if (size == 0 || python::ne(state_.recent[size - 1], r14)) state_.recent.append(r14);
        }
    }
}

void Session::set_start_values() {
    args_.initial_balance = python::round2(args_.initial_balance);
    state_.balance = args_.initial_balance;
    state_.last_peak = args_.initial_balance;
    args_.goal = python::round2(args_.goal);
    args_.max_loss = python::round2(args_.max_loss);

    state_.spin = 1;
    state_.step = 1;
    state_.step3_mult = py::float_(2.0);
    // A table whose latest results already hold the run of misses starts at once.
    state_.is_waiting = python::gt(waitN_, py::int_(0));
    state_.miss_wait = py::int_(0);
    if (state_.is_waiting) {
        state_.miss_wait = tail_misses_vs_17(state_.recent);
        if (python::ge(state_.miss_wait, waitN_)) {
            state_.is_waiting = false;
            state_.miss_wait = py::int_(0);
        }
    }
}

void Session::open_chart() {
    if (!python::truthy(args_.liveStats)) return;
    chart_ = host::vistrel_plot("Live Stats", label_, "assets/Kestrova_logo.ico", args_.initial_balance);
    py::list xs, ys;
    xs.append(0);
    ys.append(args_.initial_balance);
    host::chart(chart_, "update_graph", label_, xs, ys, 0);
    host::chart(chart_, "keep_alive");
}

void Session::run_loop() {
    while (play_pass()) {
    }
}

bool Session::play_pass() {
    StakePlan plan = stake_plan();
    if (!within_table_limits(plan)) return false;
    if (!state_.is_waiting && pre_bet_stop(plan)) return false;
    bool placed_bet = false;
    if (python::truthy(table_call("can_I_bet"))) placed_bet = place_bet(plan);
    read_result(placed_bet);
    return !end_of_pass_stop();
}

bool Session::within_table_limits(const StakePlan& plan) const {
    py::int_ zero(0);
    if (python::gt(plan.split_unit, zero) && !limit_ok("split", plan.split_unit)) return false;
    if (python::gt(plan.straight_unit, zero) && !limit_ok("straight_up", plan.straight_unit)) return false;
    if (python::gt(plan.corner_unit, zero) && !limit_ok("corner", plan.corner_unit)) return false;
    return true;
}

bool Session::pre_bet_stop(const StakePlan& plan) const {
    // The bet could take the balance past the loss limit, or the goal is reached.
    if (python::lt(state_.balance - plan.total_bet, args_.initial_balance - args_.max_loss)) return true;
    return python::ge(state_.balance, args_.initial_balance + args_.goal);
}

bool Session::end_of_pass_stop() const {
    if (python::lt(state_.balance, args_.initial_balance - args_.max_loss)) return true;
    return python::ge(state_.balance, args_.initial_balance + args_.goal);
}

void Session::add_chart_point(py::handle stake) {
    state_.spins.append(py::int_(state_.spin - 1));
    state_.balances.append(state_.balance);
    if (chart_ && python::truthy(args_.liveStats)) {
        host::chart(chart_, "update_graph", label_, state_.spins, state_.balances, stake);
        host::chart(chart_, "keep_alive");
    }
}

bool Session::place_bet(const StakePlan& plan) {
    add_chart_point(state_.is_waiting ? py::object(py::int_(0)) : plan.total_bet);
    if (state_.is_waiting) {
        place_dummy_coin();
        return false;
    }
    if (state_.step == 1) {
        place_splits_oldway(args_.base_unit, layout_.SPLITS);
    } else if (state_.step == 2) {
        host::kestrova("click_at_repeat", args_.casino, args_.table, args_.initial_balance, args_.version);
        pause(kSettleDelay);
        place_straights_oldway(args_.base_unit, layout_.STRAIGHTS);
    } else if (state_.step == 3 && python::eq(state_.step3_mult, py::float_(2.0)) && table_repeats_step2()) {
        place_step3_entry();
    } else {
        place_step3_equal();
    }
    state_.last_bet_step = state_.step;
    debit_stake(plan.total_bet);
    return true;
}

// Repeat + double builds the Step-3 entry stake only on top of a Step-2
// round: after a Step-3 round, repeat would put that round's larger stakes
// back and the double would multiply them, far beyond the 2 base units per
// region the session books (a ladder lowered back to 2.0 by a win, or an
// entry spin that won below the peak). Those entry spins are placed like a
// continuation instead.
bool Session::table_repeats_step2() const { return state_.last_bet_step == 2; }

// Splits and straights of the Step-2 round again, the corners at one base
// unit, then every stake doubled: 2 base units on all 31 regions.
void Session::place_step3_entry() {
    host::kestrova("click_at_repeat", args_.casino, args_.table, args_.initial_balance, args_.version);
    pause(kSettleDelay);
    place_corners_oldway(args_.base_unit, layout_.CORNER_TL_INDICES);
    host::kestrova("click_at_double", args_.casino, args_.table, args_.initial_balance, args_.version);
    python::print_line(py::str("[VL] Step 3 entry: repeat + add corners + double once \u2192 2\u00d7 base on all regions"));
}

// base_unit x step3_mult, rounded to cents, on all 31 regions in one pass.
void Session::place_step3_equal() {
    py::object per_area = python::round2(args_.base_unit * state_.step3_mult);
    place_combined_regions_equal_optimized(per_area);
    py::object amount = python::checked(PyObject_Format(per_area.ptr(), py::str(".2f").ptr()));
    python::print_line(py::str("[VL] Step3 place: per-area=") + py::str(amount) + py::str(" on all regions via optimize"));
}

// Typed-in result of test mode: int(simpledialog.askstring(...)).
py::object Session::typed_in_result() const {
    py::object root = python::global("tk").attr("Tk")();
    root.attr("withdraw")();
    py::object answer = python::global("simpledialog").attr("askstring")("Input", "Enter the result:");
    return python::checked(PyNumber_Long(answer.ptr()));
}

void Session::read_result(bool placed_bet) {
    if (!python::truthy(table_call("bet_time_closed"))) return;
    pause(kSettleDelay);
    if (!python::truthy(table_call("can_I_bet"))) return;
    state_.spin += 1;
    py::object r = python::truthy(python::global("test"))
                       ? typed_in_result()
                       : normalize_result(host::kestrova("result_check", args_.casino, args_.table, 1));
    state_.recent.append(r);
    const Py_ssize_t size = static_cast<Py_ssize_t>(state_.recent.size());
    if (size > kRecentLimit) {
        state_.recent = python::checked(PyList_GetSlice(state_.recent.ptr(), size - kRecentLimit, size));
    }
    update_waiting(r);
    if (placed_bet) settle(r);
}

}  // namespace velmora::engine
