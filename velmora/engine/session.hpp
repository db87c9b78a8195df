// One live Velmora session: its arguments, its layout, its state, and every
// operation that works on them (result reading, table limits, progression,
// placement, the spin cycle and the session end).
//
// Amounts stay the host's Python numbers throughout and every step of
// arithmetic, comparison and rounding is the interpreter's own, so the
// balances, stakes and records the host receives have exactly the values and
// types the scheme's Python arithmetic gives (an int balance stays an int
// until a float payout is added).
#pragma once

#include <pybind11/pybind11.h>

#include <cstdint>

#include "velmora/engine/layout.hpp"
#include "velmora/engine/strategy.hpp"
#include "velmora/settings/settings.hpp"

namespace velmora::engine {

namespace py = pybind11;

struct SessionState {
    int step = 1;                       // 1, 2 or 3
    py::object step3_mult;              // the Step-3 ladder multiplier
    bool is_waiting = false;            // waiting for a run of misses
    py::object miss_wait;               // misses counted while waiting
    py::object balance;
    py::object last_peak;
    py::list recent;                    // results, oldest first, at most 1000
    std::int64_t spin = 1;              // 1 + results read by the loop
    int last_bet_step = 0;              // step of the latest real stake placed (0: none yet)
    py::list spins;                     // chart x values
    py::list balances;                  // chart y values
};

// What one spin stakes, from the step and the ladder.
struct StakePlan {
    py::object split_unit;
    py::object straight_unit;
    py::object corner_unit;
    py::object K_regions;
    py::object per_area_for_total;
    py::object total_bet;
};

class Session {
public:
    Session(const SessionArgs& args, const settings::SessionSettings& settings);

    // Start-up, spin loop and session end; returns when the session is over.
    void play();

    // Results and table limits.
    py::object normalize_result(py::handle x) const;
    bool limit_ok(const char* kind, py::handle per_area_amt) const;

    // Progression.
    py::object tail_misses_vs_17(py::handle recent_list) const;
    void reset_to_step1();
    StakePlan stake_plan() const;              // units and region count
    void price_stake(StakePlan& plan) const;   // per_area_for_total, total_bet
    void debit_stake(py::handle total_bet);
    void update_waiting(py::handle r);
    void settle(py::handle r);

    // Placement.
    void place_splits_oldway(py::handle per_amt, py::handle pairs);
    void place_straights_oldway(py::handle per_amt, py::handle nums);
    void place_corners_oldway(py::handle per_amt, py::handle tl_indices);
    void place_combined_regions_equal_optimized(py::handle per_area_amt);
    void place_dummy_coin();

private:
    // Spin cycle.
    void light_check();
    void read_history();
    void set_start_values();
    void open_chart();
    void run_loop();
    bool play_pass();  // false once a stop condition holds
    bool within_table_limits(const StakePlan& plan) const;
    bool pre_bet_stop(const StakePlan& plan) const;
    bool end_of_pass_stop() const;
    bool place_bet(const StakePlan& plan);  // true when a real stake was placed
    bool table_repeats_step2() const;
    void place_step3_entry();
    void place_step3_equal();
    void add_chart_point(py::handle stake);
    void read_result(bool placed_bet);
    py::object typed_in_result() const;

    // Session end.
    void finish();
    const char* outcome() const;

    // Per-region placement shared by the three groups.
    template <typename RegionArgs>
    void place_group(py::handle per_amt, py::handle regions, const char* click, RegionArgs&& region_args);
    void select_chip(py::handle chip);
    py::object table_call(const char* operation) const;
    void click_region(py::handle kind, py::handle payload);
    void pause(double seconds) const;

    SessionArgs args_;  // initial_balance, goal, max_loss rounded at start-up
    py::object waitN_;
    py::object step3_inc_;
    Layout layout_;
    SessionState state_;
    py::object label_;
    py::object start_time_;
    // The live chart window, opened when liveStats is true at start-up. A
    // liveStats that turns true later finds no window and feeds none.
    py::object chart_;
};

}  // namespace velmora::engine
