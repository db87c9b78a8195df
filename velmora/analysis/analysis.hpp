// The analysis tools offered to the user before a session.
#pragma once

#include <pybind11/pybind11.h>

namespace velmora::analysis {

namespace py = pybind11;

// Velmora_Simulator(base_unit, initial_balance, goal, max_loss) -> "yes" | "no"
py::object velmora_simulator(py::handle base_unit, py::handle initial_balance, py::handle goal,
                             py::handle max_loss);

// Velmora_Percentage(base_unit, initial_balance, goal, max_loss) -> float
py::object velmora_percentage(py::handle base_unit, py::handle initial_balance, py::handle goal,
                              py::handle max_loss);

// Velmora_Optimal_Base_Unit(casino, table, currency, initial_balance, goal, max_loss)
//     -> (base_unit, percentage)
py::object velmora_optimal_base_unit(py::handle casino, py::handle table, py::handle currency,
                                     py::handle initial_balance, py::handle goal, py::handle max_loss);

}  // namespace velmora::analysis
