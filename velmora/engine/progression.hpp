// The Velmora progression: what a spin stakes, what a result pays, how the
// result moves the session on, and the optional wait for a run of misses.
//
//     Step 1: 11 splits at base_unit             (a loss moves to Step 2)
//     Step 2: + 16 straight-ups at base_unit     (a loss moves to Step 3, ladder 2.0)
//     Step 3: + 4 corners, all 31 at base_unit * step3_mult
//             loss: ladder + step3_inc; win below the previous peak: ladder -
//             step3_inc (never below 2.0); win at or above it: reset.
//     A win at Step 1 or 2 resets. Reset: Step 1, ladder 2.0, waiting again
//     when waitN > 0.
//
// The regions, gross factors and ladder start are the scheme's own
// (common/scheme.hpp). Amounts stay the host's Python numbers and every
// step of arithmetic, comparison and rounding is the interpreter's, in the
// order the scheme's Python statements perform them.
#pragma once

#include <pybind11/pybind11.h>

#include "velmora/engine/layout.hpp"
#include "velmora/settings/settings.hpp"

namespace velmora::engine {

namespace py = pybind11;

// What one spin stakes, from the step and the ladder.
struct StakePlan {
    py::object split_unit;
    py::object straight_unit;
    py::object corner_unit;
    py::object K_regions;
    py::object per_area_for_total;
    py::object total_bet;
};

class Progression {
public:
    Progression(const py::object& base_unit, const settings::SessionSettings& settings, const Layout& layout);

    // The session's start: the balance and its peak, then the wait, which a
    // table whose latest results already hold the run of misses skips.
    void start_balance(py::handle initial_balance);
    void start_waiting(py::handle recent);

    StakePlan stake_plan() const;               // units and region count
    void price_stake(StakePlan& plan) const;    // per_area_for_total, total_bet
    void debit(py::handle total_bet);
    // Every result read, staked on or not, counts towards the wait.
    void count_for_wait(py::handle r);
    // A result on a spin that carried a real stake.
    void settle(py::handle r);

    int step() const { return step_; }
    bool is_waiting() const { return is_waiting_; }
    bool at_ladder_start() const;
    const py::object& step3_mult() const { return step3_mult_; }
    const py::object& balance() const { return balance_; }

private:
    py::object unit_at_step3() const;
    py::object payout(py::handle r) const;
    void after_win(py::handle payout);
    void after_loss();
    void reset_to_step1();
    void end_wait_if_satisfied();
    py::object tail_misses_vs_17(py::handle recent_list) const;

    const py::object& base_unit_;
    py::object waitN_;
    py::object step3_inc_;
    const Layout& layout_;

    int step_ = 1;            // 1, 2 or 3
    py::object step3_mult_;   // the Step-3 ladder multiplier
    bool is_waiting_ = false; // waiting for a run of misses
    py::object miss_wait_;    // misses counted while waiting
    py::object balance_;
    py::object last_peak_;
};

}  // namespace velmora::engine
