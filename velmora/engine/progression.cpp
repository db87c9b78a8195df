// The Velmora progression: what a spin stakes, how a result moves the
// session on, and the optional wait for a run of misses.
//
//     Step 1: 11 splits at base_unit             (a loss moves to Step 2)
//     Step 2: + 16 straight-ups at base_unit     (a loss moves to Step 3, ladder 2.0)
//     Step 3: + 4 corners, all 31 at base_unit * step3_mult
//             loss: ladder + step3_inc; win below the previous peak: ladder -
//             step3_inc (never below 2.0); win at or above it: reset.
//     A win at Step 1 or 2 resets. Reset: Step 1, ladder 2.0, waiting again
//     when waitN > 0.
#include "velmora/engine/session.hpp"
#include "velmora/module/python_ops.hpp"

namespace velmora::engine {

namespace {

py::object ladder_start() { return py::float_(2.0); }

py::str text(py::handle value) { return pyops::checked(PyObject_Str(value.ptr())); }

void log_line(const std::string& line) { pyops::print_line(py::str(line)); }

bool contains(const py::set& set, py::handle value) {
    int found = PySet_Contains(set.ptr(), value.ptr());
    if (found < 0) throw py::error_already_set();
    return found != 0;
}

py::object length(py::handle sequence) { return py::int_(py::len(sequence)); }

// `total += amount`: the in-place form, so a number type with its own
// __iadd__ is asked first.
void add_to(py::object& total, py::handle amount) {
    total = pyops::checked(PyNumber_InPlaceAdd(total.ptr(), amount.ptr()));
}

}  // namespace

py::object Session::tail_misses_vs_17(py::handle recent_list) const {
    py::list entries(py::reinterpret_borrow<py::object>(recent_list));
    py::int_ count(0);
    for (Py_ssize_t i = static_cast<Py_ssize_t>(entries.size()) - 1; i >= 0; --i) {
        if (contains(layout_.STRAIGHT_SET, normalize_result(entries[i]))) break;
        count = py::int_(count + py::int_(1));
    }
    return count;
}

void Session::reset_to_step1() {
    state_.step = 1;
    state_.step3_mult = ladder_start();
    if (pyops::gt(waitN_, py::int_(0))) {
        state_.is_waiting = true;
        state_.miss_wait = py::int_(0);
    }
}

// Units and region count only: the total is priced after the table limits
// have passed (price_stake), the order in which the spin computes them.
StakePlan Session::stake_plan() const {
    StakePlan plan;
    py::object zero = py::float_(0.0);
    if (state_.step == 1) {
        plan.split_unit = args_.base_unit;
        plan.straight_unit = zero;
        plan.corner_unit = zero;
        plan.K_regions = length(layout_.SPLITS);
    } else if (state_.step == 2) {
        plan.split_unit = args_.base_unit;
        plan.straight_unit = args_.base_unit;
        plan.corner_unit = zero;
        plan.K_regions = length(layout_.SPLITS) + length(layout_.STRAIGHTS);
    } else {
        // Three assignments, three products: a number type of the host's
        // sees base_unit * step3_mult once for each unit.
        plan.split_unit = args_.base_unit * state_.step3_mult;
        plan.straight_unit = args_.base_unit * state_.step3_mult;
        plan.corner_unit = args_.base_unit * state_.step3_mult;
        plan.K_regions =
            length(layout_.SPLITS) + length(layout_.STRAIGHTS) + length(layout_.CORNER_TL_INDICES);
    }
    return plan;
}

void Session::price_stake(StakePlan& plan) const {
    plan.per_area_for_total = state_.step <= 2 ? args_.base_unit : args_.base_unit * state_.step3_mult;
    plan.total_bet = pyops::round2(plan.per_area_for_total * plan.K_regions);
}

void Session::debit_stake(py::handle total_bet) {
    state_.balance = pyops::round2(state_.balance - py::reinterpret_borrow<py::object>(total_bet));
}

void Session::update_waiting(py::handle r) {
    if (!state_.is_waiting) return;
    if (contains(layout_.STRAIGHT_SET, r)) {
        state_.miss_wait = py::int_(0);
    } else {
        state_.miss_wait = state_.miss_wait + py::int_(1);
    }
    if (pyops::ge(state_.miss_wait, waitN_)) {
        state_.is_waiting = false;
        state_.miss_wait = py::int_(0);
    }
}

void Session::settle(py::handle r) {
    const int step = state_.step;
    // Stakes per region as placed, unrounded: base_unit before Step 3.
    auto step_unit = [&] { return args_.base_unit * state_.step3_mult; };
    py::object payout = py::float_(0.0);
    if (step >= 2 && contains(layout_.STRAIGHT_SET, r)) {
        add_to(payout, py::float_(36.0) * (step == 2 ? args_.base_unit : step_unit()));
    }
    py::object split_amt = step <= 2 ? args_.base_unit : step_unit();
    for (py::handle pair : layout_.SPLITS) {
        py::tuple numbers = py::reinterpret_borrow<py::tuple>(pair);
        if (pyops::eq(r, numbers[0]) || pyops::eq(r, numbers[1])) add_to(payout, py::float_(18.0) * split_amt);
    }
    if (step >= 3) {
        py::object corner_amt = step_unit();
        for (py::handle top_left : layout_.CORNER_TL_INDICES) {
            py::object tl = py::reinterpret_borrow<py::object>(top_left);
            for (int offset : {0, 1, 3, 4}) {
                if (pyops::eq(r, tl + py::int_(offset))) {
                    add_to(payout, py::float_(9.0) * corner_amt);
                    break;
                }
            }
        }
    }

    if (pyops::gt(payout, py::float_(0.0))) {
        py::object prev_peak = state_.last_peak;
        state_.balance = pyops::round2(state_.balance + pyops::round2(payout));
        if (pyops::gt(state_.balance, state_.last_peak)) state_.last_peak = state_.balance;
        if (step < 3 || pyops::ge(state_.balance, prev_peak)) {
            reset_to_step1();
            return;
        }
        py::object prev = state_.step3_mult;
        py::object lowered = state_.step3_mult - step3_inc_;
        state_.step3_mult = pyops::gt(lowered, py::float_(2.0)) ? lowered : ladder_start();
        log_line("[VL] Step3 win: not in profit, ladder " + std::string(text(prev)) + " \u2192 " +
                 std::string(text(state_.step3_mult)) + " (\u2212" + std::string(text(step3_inc_)) + ")");
        return;
    }

    if (step < 3) {
        state_.step = step + 1;
        if (state_.step == 3) {
            state_.step3_mult = ladder_start();
            log_line("[VL] Enter Step 3: ladder = " + std::string(text(state_.step3_mult)));
        }
        return;
    }
    py::object prev = state_.step3_mult;
    state_.step3_mult = state_.step3_mult + step3_inc_;
    log_line("[VL] Step3 loss: ladder " + std::string(text(prev)) + " \u2192 " +
             std::string(text(state_.step3_mult)) + " (+" + std::string(text(step3_inc_)) + ")");
}

}  // namespace velmora::engine
