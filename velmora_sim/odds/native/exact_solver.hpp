// The exact odds of a Velmora session: its reachable states and how much
// probability ends in each final balance.
//
//     states = breadth_first_search(start=(initial, initial, step 1, ladder 2.0))
//     visits = expected number of times each state is played  (x = e0 + x Q)
//     P(final balance b) = sum of the visits that end there
//
// The expected visits are found by pushing probability mass forward from the
// start until less than `tolerance` is left in play (at most that much
// probability is unaccounted for). A peak never falls, so the states are
// solved in order of their peak, one peak at a time: mass only ever flows
// to the same peak or a higher one.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "velmora_sim/odds/native/scheme_model.hpp"

namespace odds {

struct ExactResult {
    bool complete = false;    // false: more states than the budget allowed
    std::size_t states = 0;   // reachable states (ended sessions included)
    std::array<double, 4> outcome{};  // indexed by Outcome
    double expected_final = 0;
    double expected_spins = 0;    // spins with a bet
    double expected_wagered = 0;
    double expected_resets = 0;   // resets after which the session goes on
    bool first_pass_stops_at_limit = false;
    double unresolved = 0;        // probability still in play when the solve stopped
    long sweeps = 0;
    std::size_t bytes = 0;        // memory of the state graph
    std::vector<std::pair<double, double>> final_balances;  // (balance, probability), ascending
};

// `poll` is called now and then; it may throw to abandon the solve.
ExactResult solve_exact(const Settings& settings, std::size_t max_states, double tolerance,
                        const std::function<void()>& poll);

// Bytes the solver needs per state, for sizing the state budget.
std::size_t exact_bytes_per_state();

}  // namespace odds
