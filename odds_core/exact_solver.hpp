// The exact odds of a Velmora session: its reachable states and how much
// probability ends in each final balance.
//
// A state is what a session's future depends on before a spin: (balance,
// peak, step, ladder), the peak being the highest balance so far; a session
// over after a spin is the state of its final balance alone.
//
//     visits = expected number of times each state is played  (x = e0 + x Q)
//     P(final balance b) = sum of the visits that end there
//
// The peak never falls, and a session reaches a higher peak only at the
// balance equal to it. So the states are found and solved one peak at a
// time, lowest first: a peak's states are searched from the states where
// probability entered it, ordered by their strongly connected components
// (probability flows forward from one component to the next and cycles
// only within one), solved component by component, and forgotten. Only one peak's states are held at once, beside the
// probability that waits at the entry states of higher peaks and the
// probability of each final balance.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "odds_core/scheme_model.hpp"

namespace odds {

struct ExactResult {
    bool complete = false;    // false: a peak had more states than the budget allowed, or the poll stopped it
    bool stopped = false;     // the poll threw SolveStopped: abandoned, not over the budget
    std::size_t states = 0;   // states found (ended sessions included): all of them when complete
    std::size_t held_states = 0;  // the most states held at once
    std::size_t peaks = 0;    // peaks whose states were solved
    std::array<double, 4> outcome{};  // indexed by Outcome
    double expected_final = 0;
    double expected_spins = 0;    // spins with a bet
    double expected_wagered = 0;
    double expected_resets = 0;   // resets after which the session goes on
    bool first_pass_stops_at_limit = false;
    double unresolved = 0;        // probability still in play when the solve stopped
    std::int64_t sweeps = 0;      // passes over the states of a cycle (or of a peak, by sweeps)
    std::size_t bytes = 0;        // the most memory held by the solve at once
    std::vector<std::pair<double, double>> final_balances;  // (balance, probability), ascending
};

// `max_states`: the most states of one peak that may be held at once.
// `tolerance`: the share of the probability entering a set of states with
// cycles that may still be left in it when its solve stops.
// `poll` is called every few milliseconds; it may throw to abandon the
// solve, SolveStopped (solve_stopped.hpp) to have the states found so far
// reported as an incomplete result.
// `progress`, when set, is called as each peak's solve begins, with the
// peak's balance and the states found so far; it may throw as well.
using ExactProgress = std::function<void(double peak, std::size_t states)>;
ExactResult solve_exact(const Settings& settings, std::size_t max_states, double tolerance,
                        const std::function<void()>& poll, const ExactProgress& progress = {});

// Bytes the solver needs per state held, for sizing the state budget.
std::size_t exact_bytes_per_state();

}  // namespace odds
