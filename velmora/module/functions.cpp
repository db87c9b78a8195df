// Argument binding for the public functions; the bodies live in their
// subsystems (settings/, engine/, analysis/).
#include "velmora/module/functions.hpp"

#include <array>
#include <string>

#include "common/boundary.hpp"
#include "common/call_args.hpp"
#include "velmora/analysis/analysis.hpp"
#include "velmora/engine/strategy.hpp"
#include "velmora/settings/settings.hpp"

namespace velmora::module {

namespace {

namespace py = pybind11;

py::handle h(PyObject* p) { return py::handle(p); }
py::object o(PyObject* p) { return py::reinterpret_borrow<py::object>(p); }

PyObject* read_data_from_file(PyObject*, PyObject* file_path) {
    return common::python_boundary([&] { return settings::read_data_from_file(h(file_path)).release().ptr(); });
}

PyObject* process_velmora_data(PyObject*, PyObject* data) {
    return common::python_boundary([&] { return settings::process_velmora_data(h(data)).release().ptr(); });
}

constexpr std::array<const char*, 11> kStrategyParams = {
    "casino", "table", "currency", "base_unit", "initial_balance", "goal",
    "max_loss", "number", "to_addr", "version", "liveStats"};

PyObject* velmora_strategy(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
    std::array<PyObject*, kStrategyParams.size()> a{};
    if (!common::bind_arguments("Velmora_Strategy", kStrategyParams, args, nargs, kwnames, a.data())) return nullptr;
    return common::python_boundary([&] {
        engine::SessionArgs session{o(a[0]), o(a[1]), o(a[2]), o(a[3]), o(a[4]), o(a[5]),
                                    o(a[6]), o(a[7]), o(a[8]), o(a[9]), o(a[10])};
        engine::velmora_strategy(session);
        return Py_NewRef(Py_None);
    });
}

constexpr std::array<const char*, 4> kSimulationParams = {"base_unit", "initial_balance", "goal", "max_loss"};

PyObject* velmora_simulator(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
    std::array<PyObject*, 4> a{};
    if (!common::bind_arguments("Velmora_Simulator", kSimulationParams, args, nargs, kwnames, a.data())) return nullptr;
    return common::python_boundary([&] {
        return analysis::velmora_simulator(h(a[0]), h(a[1]), h(a[2]), h(a[3])).release().ptr();
    });
}

PyObject* velmora_percentage(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
    std::array<PyObject*, 4> a{};
    if (!common::bind_arguments("Velmora_Percentage", kSimulationParams, args, nargs, kwnames, a.data())) return nullptr;
    return common::python_boundary([&] {
        return analysis::velmora_percentage(h(a[0]), h(a[1]), h(a[2]), h(a[3])).release().ptr();
    });
}

constexpr std::array<const char*, 6> kOptimalParams = {"casino", "table", "currency",
                                                       "initial_balance", "goal", "max_loss"};

PyObject* velmora_optimal_base_unit(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
    std::array<PyObject*, 6> a{};
    if (!common::bind_arguments("Velmora_Optimal_Base_Unit", kOptimalParams, args, nargs, kwnames, a.data()))
        return nullptr;
    return common::python_boundary([&] {
        return analysis::velmora_optimal_base_unit(h(a[0]), h(a[1]), h(a[2]), h(a[3]), h(a[4]), h(a[5]))
            .release()
            .ptr();
    });
}

template <auto F>
PyCFunction fastcall() {
    return reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(F));
}

// A doc string that opens with "name($module, parameters)\n--\n\n" gives the
// function its __text_signature__, so inspect.signature and stub checkers
// see the parameters that binding accepts (taken from the same lists);
// __doc__ holds only the text after the marker, None when there is none.
template <size_t N>
std::string signed_doc(const char* name, const std::array<const char*, N>& parameters, const char* doc = "") {
    std::string text = std::string(name) + "($module";
    for (const char* parameter : parameters) text += std::string(", ") + parameter;
    return text + ")\n--\n\n" + doc;
}

// "/": the single argument of a METH_O function is positional only.
const std::string kReadDataDoc = signed_doc("read_data_from_file", std::array{"file_path", "/"});
const std::string kProcessDataDoc =
    signed_doc("process_velmora_data", std::array{"data", "/"}, settings::kProcessVelmoraDataDoc);
const std::string kStrategyDoc = signed_doc("Velmora_Strategy", kStrategyParams, engine::kStrategyDoc);
const std::string kSimulatorDoc = signed_doc("Velmora_Simulator", kSimulationParams);
const std::string kPercentageDoc = signed_doc("Velmora_Percentage", kSimulationParams);
const std::string kOptimalDoc = signed_doc("Velmora_Optimal_Base_Unit", kOptimalParams);

PyMethodDef kFunctions[] = {
    {"read_data_from_file", read_data_from_file, METH_O, kReadDataDoc.c_str()},
    {"process_velmora_data", process_velmora_data, METH_O, kProcessDataDoc.c_str()},
    {"Velmora_Strategy", fastcall<velmora_strategy>(), METH_FASTCALL | METH_KEYWORDS, kStrategyDoc.c_str()},
    {"Velmora_Simulator", fastcall<velmora_simulator>(), METH_FASTCALL | METH_KEYWORDS, kSimulatorDoc.c_str()},
    {"Velmora_Percentage", fastcall<velmora_percentage>(), METH_FASTCALL | METH_KEYWORDS, kPercentageDoc.c_str()},
    {"Velmora_Optimal_Base_Unit", fastcall<velmora_optimal_base_unit>(), METH_FASTCALL | METH_KEYWORDS,
     kOptimalDoc.c_str()},
    {nullptr, nullptr, 0, nullptr},
};

}  // namespace

PyMethodDef* public_functions() { return kFunctions; }

}  // namespace velmora::module
