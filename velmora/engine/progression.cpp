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
#include "common/python/statements.hpp"

namespace velmora::engine {

namespace python = common::python;

namespace {

py::object ladder_start() { return py::float_(2.0); }

py::str text(py::handle value) { return python::checked(PyObject_Str(value.ptr())); }

void log_line(const std::string& line) { python::print_line(py::str(line)); }

bool contains(const py::set& set, py::handle value) {
    int found = PySet_Contains(set.ptr(), value.ptr());
    if (found < 0) throw py::error_already_set();
    return found != 0;
}

py::object length(py::handle sequence) { return py::int_(py::len(sequence)); }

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
    if (python::gt(waitN_, py::int_(0))) {
        state_.is_waiting = true;
        state_.miss_wait = py::int_(0);
    }
}

StakePlan Session::stake_plan() const {
    StakePlan plan;
    py::object zero = py::float_(0.0);
    py::object splits = length(layout_.SPLITS);
    if (state_.step == 1) {
        plan = {args_.base_unit, zero, zero, splits, args_.base_unit, {}};
    } else if (state_.step == 2) {
        py::object regions = splits + length(layout_.STRAIGHTS);
        plan = {args_.base_unit, args_.base_unit, zero, regions, args_.base_unit, {}};
    } else {
        py::object unit = args_.base_unit * state_.step3_mult;
        py::object regions = splits + length(layout_.STRAIGHTS) + length(layout_.CORNER_TL_INDICES);
        plan = {unit, unit, unit, regions, unit, {}};
    }
    plan.total_bet = python::round2(plan.per_area_for_total * plan.K_regions);
    return plan;
}

void Session::debit_stake(py::handle total_bet) {
    state_.balance = python::round2(state_.balance - py::reinterpret_borrow<py::object>(total_bet));
}

void Session::update_waiting(py::handle r) {
    if (!state_.is_waiting) return;
    if (contains(layout_.STRAIGHT_SET, r)) {
        state_.miss_wait = py::int_(0);
    } else {
        state_.miss_wait = state_.miss_wait + py::int_(1);
    }
    if (python::ge(state_.miss_wait, waitN_)) {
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
        payout = payout + py::float_(36.0) * (step == 2 ? args_.base_unit : step_unit());
    }
    py::object split_amt = step <= 2 ? args_.base_unit : step_unit();
    for (py::handle pair : layout_.SPLITS) {
        py::tuple numbers = py::reinterpret_borrow<py::tuple>(pair);
        if (python::eq(r, numbers[0]) || python::eq(r, numbers[1])) payout = payout + py::float_(18.0) * split_amt;
    }
    if (step >= 3) {
        py::object corner_amt = step_unit();
        for (py::handle top_left : layout_.CORNER_TL_INDICES) {
            py::object tl = py::reinterpret_borrow<py::object>(top_left);
            for (int offset : {0, 1, 3, 4}) {
                if (python::eq(r, tl + py::int_(offset))) {
                    payout = payout + py::float_(9.0) * corner_amt;
                    break;
                }
            }
        }
    }

    if (python::gt(payout, py::float_(0.0))) {
        py::object prev_peak = state_.last_peak;
        state_.balance = python::round2(state_.balance + python::round2(payout));
        if (python::gt(state_.balance, state_.last_peak)) state_.last_peak = state_.balance;
        if (step < 3 || python::ge(state_.balance, prev_peak)) {
            reset_to_step1();
            return;
        }
        py::object prev = state_.step3_mult;
        py::object lowered = state_.step3_mult - step3_inc_;
        state_.step3_mult = python::gt(lowered, py::float_(2.0)) ? lowered : ladder_start();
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
