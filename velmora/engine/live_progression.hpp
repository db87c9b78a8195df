// The Velmora progression of a live session: the rules of
// common/progression.hpp on the host's Python numbers, with the session's
// own "[VL]" lines.
//
//     Step 1: 11 splits at base_unit             (a loss moves to Step 2)
//     Step 2: + 16 straight-ups at base_unit     (a loss moves to Step 3, ladder 2.0)
//     Step 3: + 4 corners, all 31 at base_unit * step3_mult
//             loss: ladder + step3_inc; win below the previous peak: ladder -
//             step3_inc (never below 2.0); win at or above it: reset.
//     A win at Step 1 or 2 resets. Reset: Step 1, ladder 2.0, waiting again
//     when waitN > 0.
//
// Inside, the ladder multiplier `step3_mult` is the ladder, its increment
// `step3_inc` the ladder step and `waitN` the wait.
#pragma once

#include <pybind11/pybind11.h>

#include "common/progression.hpp"
#include "common/python/numbers.hpp"
#include "velmora/layout/layout.hpp"
#include "velmora/settings/settings.hpp"

namespace velmora::engine {

namespace py = pybind11;

using Numbers = common::python::Numbers;
using StakeUnits = common::progression::StakeUnits<Numbers>;
using Lines = common::progression::Lines<Numbers>;

class Progression {
public:
    Progression(const py::object& base_unit, const settings::UserSettings& settings, const layout::Layout& layout);

    // The session's start: the balance and its peak, then the wait, which a
    // table whose latest results already hold the run of misses skips.
    void start_balance(py::handle initial_balance);
    void start_waiting(py::handle recent);

    StakeUnits stake_units() const;  // before the table limits are tested
    py::object total_bet() const;    // after them
    py::object placed_stake() const; // what each region carries on the table
    void debit(py::handle total_bet);
    // Every result read, staked on or not, counts towards the wait.
    void count_for_wait(py::handle r);
    // A result on a spin that carried a real stake.
    void settle(py::handle r);

    int step() const { return step_; }
    bool is_waiting() const { return wait_.waiting(); }
    bool at_ladder_start() const;
    const py::object& ladder() const { return ladder_; }
    const py::object& balance() const { return balance_; }

private:
    void log_move(common::progression::Move move, const py::object& prev) const;
    py::object tail_misses_vs_17(py::handle recent_list) const;

    const py::object& base_unit_;
    py::object ladder_step_;
    const layout::Layout& layout_;

    int step_ = 1;                                // 1, 2 or 3
    py::object ladder_;                           // step3_mult
    common::progression::Wait<Numbers> wait_;     // waitN and the misses counted
    py::object balance_;
    py::object last_peak_;
};

}  // namespace velmora::engine
