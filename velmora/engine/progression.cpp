// In Python terms (the session's variables are those of progression.hpp):
//
//     def stake_plan():                # before the table limits are tested
//         unit = base_unit if step < 3 else base_unit * step3_mult
//         return unit per region in play, K regions
//
//     def price_stake(plan):           # after them
//         total_bet = round(unit * K, 2)
//
//     def payout(r):                 # gross, cumulative over the regions holding r
//         p = 0.0
//         if step >= 2 and r in STRAIGHT_SET: p += 36.0 * unit
//         for a, b in SPLITS: if r == a or r == b: p += 18.0 * unit
//         if step >= 3: for tl in CORNER_TL_INDICES: if r in corner(tl): p += 9.0 * unit
//         return p
//
//     def settle(r):
//         p = payout(r)
//         if p > 0.0: after_win(p) else: after_loss()
//
//     def after_win(p):
//         prev_peak = last_peak
//         balance = round(balance + round(p, 2), 2)
//         if balance > last_peak: last_peak = balance
//         if step < 3 or balance >= prev_peak: reset_to_step1(); return
//         prev = step3_mult
//         lowered = step3_mult - step3_inc
//         step3_mult = lowered if lowered > 2.0 else 2.0
//         print(f"[VL] Step3 win: not in profit, ladder {prev} → {step3_mult} (−{step3_inc})")
//
//     def after_loss():
//         if step < 3:
//             step += 1
//             if step == 3: step3_mult = 2.0; print(f"[VL] Enter Step 3: ladder = {step3_mult}")
//         else:
//             prev = step3_mult; step3_mult = step3_mult + step3_inc
//             print(f"[VL] Step3 loss: ladder {prev} → {step3_mult} (+{step3_inc})")
#include "velmora/engine/progression.hpp"

#include "common/python/statements.hpp"
#include "common/scheme.hpp"
#include "velmora/engine/log_line.hpp"
#include "velmora/engine/table_rules.hpp"

namespace velmora::engine {

namespace python = common::python;
namespace scheme = common::scheme;

namespace {

py::object ladder_start() { return py::float_(scheme::kLadderStart); }

void log_ladder_move(const char* what, py::handle prev, py::handle now, const char* sign, py::handle step) {
    log_line({py::str(what), python::str_of(prev), py::str(" \u2192 "), python::str_of(now), py::str(sign),
              python::str_of(step), py::str(")")});
}

}  // namespace

Progression::Progression(const py::object& base_unit, const settings::SessionSettings& settings, const Layout& layout)
    : base_unit_(base_unit),
      waitN_(settings.waitN),
      step3_inc_(settings.step3_inc),
      layout_(layout),
      step3_mult_(ladder_start()),
      miss_wait_(py::int_(0)) {}

bool Progression::at_ladder_start() const { return python::eq(step3_mult_, ladder_start()); }

// --- stake --------------------------------------------------------------

py::object Progression::unit_at_step3() const { return base_unit_ * step3_mult_; }

// Units and region count only: the total is priced after the table limits
// have passed (price_stake), the order in which the spin computes them.
StakePlan Progression::stake_plan() const {
    StakePlan plan;
    py::object zero = py::float_(0.0);
    if (step_ == 1) {
        plan.split_unit = base_unit_;
        plan.straight_unit = zero;
        plan.corner_unit = zero;
    } else if (step_ == 2) {
        plan.split_unit = base_unit_;
        plan.straight_unit = base_unit_;
        plan.corner_unit = zero;
    } else {
        // Three assignments, three products: a number type of the host's
        // sees base_unit * step3_mult once for each unit.
        plan.split_unit = unit_at_step3();
        plan.straight_unit = unit_at_step3();
        plan.corner_unit = unit_at_step3();
    }
    plan.K_regions = py::int_(scheme::regions_at(step_));
    return plan;
}

void Progression::price_stake(StakePlan& plan) const {
    plan.per_area_for_total = step_ <= 2 ? base_unit_ : unit_at_step3();
    plan.total_bet = python::round2(plan.per_area_for_total * plan.K_regions);
}

void Progression::debit(py::handle total_bet) {
    balance_ = python::round2(balance_ - py::reinterpret_borrow<py::object>(total_bet));
}

// --- payout -------------------------------------------------------------

// The stakes per region as placed, unrounded: base_unit before Step 3. The
// Step-3 unit is computed where each group needs it, as the statements do.
py::object Progression::payout(py::handle r) const {
    py::object gross = py::float_(0.0);
    if (step_ >= 2 && python::contains(layout_.STRAIGHT_SET, r)) {
        py::object straight_unit = step_ == 2 ? base_unit_ : unit_at_step3();
        python::add_in_place(gross, py::float_(scheme::kStraightGross) * straight_unit);
    }
    py::object split_unit = step_ <= 2 ? base_unit_ : unit_at_step3();
    for (py::handle pair : layout_.SPLITS) {
        py::tuple numbers = py::reinterpret_borrow<py::tuple>(pair);
        if (python::eq(r, numbers[0]) || python::eq(r, numbers[1])) {
            python::add_in_place(gross, py::float_(scheme::kSplitGross) * split_unit);
        }
    }
    if (step_ >= 3) {
        py::object corner_unit = unit_at_step3();
        for (py::handle top_left : layout_.CORNER_TL_INDICES) {
            py::object tl = py::reinterpret_borrow<py::object>(top_left);
            for (int offset : scheme::kCornerOffsets) {
                if (python::eq(r, tl + py::int_(offset))) {
                    python::add_in_place(gross, py::float_(scheme::kCornerGross) * corner_unit);
                    break;
                }
            }
        }
    }
    return gross;
}

// --- transition ---------------------------------------------------------

void Progression::settle(py::handle r) {
    py::object won = payout(r);
    if (python::gt(won, py::float_(0.0))) {
        after_win(won);
    } else {
        after_loss();
    }
}

void Progression::after_win(py::handle payout) {
    py::object prev_peak = last_peak_;
    balance_ = python::round2(balance_ + python::round2(payout));
    if (python::gt(balance_, last_peak_)) last_peak_ = balance_;
    if (step_ < 3 || python::ge(balance_, prev_peak)) {
        reset_to_step1();
        return;
    }
    py::object prev = step3_mult_;
    py::object lowered = step3_mult_ - step3_inc_;
    step3_mult_ = python::gt(lowered, ladder_start()) ? lowered : ladder_start();
    log_ladder_move("[VL] Step3 win: not in profit, ladder ", prev, step3_mult_, " (\u2212", step3_inc_);
}

void Progression::after_loss() {
    if (step_ < 3) {
        step_ += 1;
        if (step_ == 3) {
            step3_mult_ = ladder_start();
            log_line({py::str("[VL] Enter Step 3: ladder = "), python::str_of(step3_mult_)});
        }
        return;
    }
    py::object prev = step3_mult_;
    step3_mult_ = step3_mult_ + step3_inc_;
    log_ladder_move("[VL] Step3 loss: ladder ", prev, step3_mult_, " (+", step3_inc_);
}

void Progression::reset_to_step1() {
    step_ = 1;
    step3_mult_ = ladder_start();
    if (python::gt(waitN_, py::int_(0))) {
        is_waiting_ = true;
        miss_wait_ = py::int_(0);
    }
}

// --- balance and waiting ------------------------------------------------

void Progression::start_balance(py::handle initial_balance) {
    balance_ = py::reinterpret_borrow<py::object>(initial_balance);
    last_peak_ = balance_;
}

void Progression::start_waiting(py::handle recent) {
    is_waiting_ = python::gt(waitN_, py::int_(0));
    miss_wait_ = py::int_(0);
    if (is_waiting_) {
        miss_wait_ = tail_misses_vs_17(recent);
        end_wait_if_satisfied();
    }
}

void Progression::count_for_wait(py::handle r) {
    if (!is_waiting_) return;
    if (python::contains(layout_.STRAIGHT_SET, r)) {
        miss_wait_ = py::int_(0);
    } else {
        miss_wait_ = miss_wait_ + py::int_(1);
    }
    end_wait_if_satisfied();
}

void Progression::end_wait_if_satisfied() {
    if (!python::ge(miss_wait_, waitN_)) return;
    is_waiting_ = false;
    miss_wait_ = py::int_(0);
}

// Results at the end of the list that miss the 16 straight-up numbers.
py::object Progression::tail_misses_vs_17(py::handle recent_list) const {
    py::list entries(py::reinterpret_borrow<py::object>(recent_list));
    py::int_ count(0);
    for (Py_ssize_t i = static_cast<Py_ssize_t>(entries.size()) - 1; i >= 0; --i) {
        if (python::contains(layout_.STRAIGHT_SET, normalize_result(entries[i]))) break;
        count = py::int_(count + py::int_(1));
    }
    return count;
}

}  // namespace velmora::engine
