// Velmora_Percentage: the goal probability over 1000 simulated sessions.
#include "velmora/analysis/analysis.hpp"
#include "velmora/analysis/goal_estimate.hpp"
#include "common/python/statements.hpp"
#include "velmora/endless/endless.hpp"

namespace velmora::analysis {

namespace python = common::python;

py::object velmora_percentage(py::handle base_unit, py::handle initial_balance, py::handle goal,
                              py::handle max_loss) {
    python::print_line(py::str("Please wait while calculating the probability ..."));
    SharedGenerator generator(0);
    py::object percent = estimate_goal_percentage({base_unit, initial_balance, goal, max_loss}, generator);
    // Comes before the refusal, so the generator is handed back on both paths.
    generator.hand_back();
    // Null means the module's own simulator met a zero stake; the optimal base unit search turns
    // the same null into 0.0 instead.
    if (!percent) endless::refuse();
    return percent;
}

}  // namespace velmora::analysis
