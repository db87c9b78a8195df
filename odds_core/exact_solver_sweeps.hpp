// The reference for the exact solver: the whole state graph held at once,
// solved by sweeps (see exact_solver_sweeps.cpp). Same settings, same result
// type as solve_exact; `states` counts every reachable state, or is the
// budget plus one when there were more.
#pragma once

#include "odds_core/exact_solver.hpp"

namespace odds {

ExactResult solve_exact_by_sweeps(const Settings& settings, std::size_t max_states, double tolerance,
                                  const std::function<void()>& poll);

// Bytes the reference needs per state.
std::size_t exact_by_sweeps_bytes_per_state();

}  // namespace odds
