// Argument binding for the public functions; the bodies live in their
// subsystems (settings/, engine/, analysis/).
#include "velmora/module/functions.hpp"

#include <array>

#include "common/python/functions.hpp"
#include "velmora/analysis/analysis.hpp"
#include "velmora/engine/strategy.hpp"
#include "velmora/settings/settings.hpp"

namespace velmora::module {

namespace {

namespace py = pybind11;
namespace python = common::python;

py::object borrowed(py::handle value) { return py::reinterpret_borrow<py::object>(value); }

void velmora_strategy(py::handle casino, py::handle table, py::handle currency, py::handle base_unit,
                      py::handle initial_balance, py::handle goal, py::handle max_loss, py::handle number,
                      py::handle to_addr, py::handle version, py::handle liveStats) {
    engine::velmora_strategy({borrowed(casino), borrowed(table), borrowed(currency), borrowed(base_unit),
                              borrowed(initial_balance), borrowed(goal), borrowed(max_loss), borrowed(number),
                              borrowed(to_addr), borrowed(version), borrowed(liveStats)});
}

constexpr python::Signature<11> kStrategy{
    "Velmora_Strategy",
    {"casino", "table", "currency", "base_unit", "initial_balance", "goal", "max_loss", "number", "to_addr",
     "version", "liveStats"}};

constexpr std::array<const char*, 4> kSimulationParameters = {"base_unit", "initial_balance", "goal", "max_loss"};
constexpr python::Signature<4> kSimulator{"Velmora_Simulator", kSimulationParameters};
constexpr python::Signature<4> kPercentage{"Velmora_Percentage", kSimulationParameters};

constexpr python::Signature<6> kOptimalBaseUnit{
    "Velmora_Optimal_Base_Unit", {"casino", "table", "currency", "initial_balance", "goal", "max_loss"}};

PyMethodDef kFunctions[] = {
    python::single_argument_method<settings::read_data_from_file>("read_data_from_file", nullptr),
    python::single_argument_method<settings::process_velmora_data>("process_velmora_data",
                                                                   settings::kProcessVelmoraDataDoc),
    python::method<kStrategy, velmora_strategy>(engine::kStrategyDoc),
    python::method<kSimulator, analysis::velmora_simulator>(nullptr),
    python::method<kPercentage, analysis::velmora_percentage>(nullptr),
    python::method<kOptimalBaseUnit, analysis::velmora_optimal_base_unit>(nullptr),
    {nullptr, nullptr, 0, nullptr},
};

}  // namespace

PyMethodDef* public_functions() { return kFunctions; }

}  // namespace velmora::module
