// The goal probability of one set of arguments, shared by Velmora_Percentage
// and the optimal-base-unit search:
//
//     result = 0
//     for _ in range(1000):
//         if Velmora_Simulator(base_unit, initial_balance, goal, max_loss) == "yes":
//             result += 1
//     return round(result * 100 / 1000, 2)
#pragma once

#include <pybind11/pybind11.h>

#include "velmora/analysis/session.hpp"

namespace velmora::analysis {

// The percentage (a float), or a null object when the module's own
// simulator found the session endless (a zero base unit).
py::object estimate_goal_percentage(const SimulatorArgs& args, SharedGenerator& generator);

}  // namespace velmora::analysis
