// Argument binding for the public functions; the bodies live in their
// subsystems (settings/, engine/, analysis/).
#include "velmora/module/functions.hpp"

#include <array>
#include <string>

#include "common/python/functions.hpp"
#include "velmora/analysis/analysis.hpp"
#include "velmora/engine/strategy.hpp"
#include "velmora/settings/settings.hpp"

namespace velmora::module {

namespace {

namespace py = pybind11;
namespace python = common::python;

// Takes a new reference, so the object can later drop its own without releasing the caller's.
py::object borrowed(py::handle value) { return py::reinterpret_borrow<py::object>(value); }

void velmora_strategy(py::handle casino, py::handle table, py::handle currency, py::handle base_unit,
                      py::handle initial_balance, py::handle goal, py::handle max_loss, py::handle number,
                      py::handle to_addr, py::handle version, py::handle liveStats) {
    // The braces fill StrategyArgs by position, and all its fields are py::object, so swapping two
    // values, say goal and max_loss, would still compile. Keep this order equal to the struct's.
    engine::velmora_strategy({borrowed(casino), borrowed(table), borrowed(currency), borrowed(base_unit),
                              borrowed(initial_balance), borrowed(goal), borrowed(max_loss), borrowed(number),
                              borrowed(to_addr), borrowed(version), borrowed(liveStats)});
}

// Used twice, for the docstring and for the method entry, so both show the same eleven names.
// Their order must follow the parameters of velmora_strategy above.
constexpr python::Signature<11> kStrategy{
    "Velmora_Strategy",
    {"casino", "table", "currency", "base_unit", "initial_balance", "goal", "max_loss", "number", "to_addr",
     "version", "liveStats"}};

// Shared by the simulator and the percentage tool, so a change here alters both signatures.
constexpr std::array<const char*, 4> kSimulationParameters = {"base_unit", "initial_balance", "goal", "max_loss"};
constexpr python::Signature<4> kSimulator{"Velmora_Simulator", kSimulationParameters};
constexpr python::Signature<4> kPercentage{"Velmora_Percentage", kSimulationParameters};

constexpr python::Signature<6> kOptimalBaseUnit{
    "Velmora_Optimal_Base_Unit", {"casino", "table", "currency", "initial_balance", "goal", "max_loss"}};

// "/": the single argument of a METH_O function is positional only.
const std::string kReadDataDoc = python::signed_doc("read_data_from_file", std::array{"file_path", "/"});
const std::string kProcessDataDoc =
    python::signed_doc("process_velmora_data", std::array{"data", "/"}, settings::kProcessVelmoraDataDoc);
// This string holds the signature plus the engine's text; the unqualified name below means this
// one, not engine::kStrategyDoc.
const std::string kStrategyDoc = python::signed_doc(kStrategy, engine::kStrategyDoc);
const std::string kSimulatorDoc = python::signed_doc(kSimulator);
const std::string kPercentageDoc = python::signed_doc(kPercentage);
const std::string kOptimalDoc = python::signed_doc(kOptimalBaseUnit);

// The entries keep only the c_str() pointers, so the strings must live as long as the module and
// be defined above this table, since initialisation within a file runs top to bottom. The array is
// static and not const because Python takes a mutable pointer and goes on using the entries after
// registration. The empty last entry marks the end.
PyMethodDef kFunctions[] = {
    python::single_argument_method<settings::read_data_from_file>("read_data_from_file", kReadDataDoc.c_str()),
    python::single_argument_method<settings::process_velmora_data>("process_velmora_data", kProcessDataDoc.c_str()),
    python::method<kStrategy, velmora_strategy>(kStrategyDoc.c_str()),
    python::method<kSimulator, analysis::velmora_simulator>(kSimulatorDoc.c_str()),
    python::method<kPercentage, analysis::velmora_percentage>(kPercentageDoc.c_str()),
    python::method<kOptimalBaseUnit, analysis::velmora_optimal_base_unit>(kOptimalDoc.c_str()),
    {nullptr, nullptr, 0, nullptr},
};

}  // namespace

// Hands out the same table each time; module.cpp registers it and also passes it to the analysis
// tools.
PyMethodDef* public_functions() { return kFunctions; }

}  // namespace velmora::module
