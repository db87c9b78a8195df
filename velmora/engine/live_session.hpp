// One live Velmora session: its arguments, its layout, its host, its
// progression and placement, and the spin cycle that drives them from
// start-up to the report.
//
// Amounts stay the host's Python numbers throughout and every step of
// arithmetic, comparison and rounding is the interpreter's own, so the
// balances, stakes and records the host receives have exactly the values and
// types the scheme's Python arithmetic gives (an int balance stays an int
// until a float payout is added).
#pragma once

#include <pybind11/pybind11.h>

#include <cstdint>
#include <optional>

#include "velmora/engine/live_progression.hpp"
#include "velmora/engine/strategy.hpp"
#include "velmora/host/host.hpp"
#include "velmora/layout/layout.hpp"
#include "velmora/placement/placement.hpp"
#include "velmora/settings/settings.hpp"

namespace velmora::engine {

namespace py = pybind11;

class Session {
public:
    Session(const StrategyArgs& args, const settings::UserSettings& settings);
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Start-up, spin loop and session end; returns when the session is over.
    void play();

private:
    // Start-up.
    void light_check();
    void read_history();
    void set_start_values();
    void open_chart();

    // ValueError for a session that could never end.
    void refuse_if_endless() const;
    // One pass of the spin loop; false once a stop condition holds.
    bool play_pass();
    bool within_table_limits(const StakeUnits& units) const;
    bool place_bet(py::handle total_bet);  // true when a real stake was placed
    void place_step2();
    bool table_repeats_step2() const;
    void place_step3_entry();
    void place_step3_equal();
    bool betting_reopened() const;
    void read_result(bool placed_bet);
    py::object next_result() const;
    void add_chart_point(py::handle stake);

    // Session end.
    void finish();

    StrategyArgs args_;  // initial_balance, goal, max_loss rounded at start-up
    Lines lines_;        // the same three, once rounded: the floor and the goal's line
    layout::Layout layout_;
    host::Host host_;
    Progression progression_;
    placement::RegionPlacer placement_;

    py::list recent_;             // results, oldest first, at most 1000
    std::int64_t spin_ = 1;       // 1 + results read by the loop
    int last_bet_step_ = 0;       // step of the latest real stake placed (0: none yet)
    py::list spins_;              // chart x values
    py::list balances_;           // chart y values
    py::object label_;
    py::object start_time_;
    // The live chart window, opened when liveStats is true at start-up. A
    // liveStats that turns true later finds no window and feeds none.
    std::optional<host::Chart> chart_;
};

}  // namespace velmora::engine
