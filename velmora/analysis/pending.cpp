// Placeholder until the analysis tools land: every call says so.
#include "velmora/analysis/analysis.hpp"

namespace velmora::analysis {

namespace {
[[noreturn]] void pending() {
    PyErr_SetString(PyExc_NotImplementedError, "the analysis tools are not built yet");
    throw py::error_already_set();
}
}  // namespace

py::object velmora_simulator(py::handle, py::handle, py::handle, py::handle) { pending(); }
py::object velmora_percentage(py::handle, py::handle, py::handle, py::handle) { pending(); }
py::object velmora_optimal_base_unit(py::handle, py::handle, py::handle, py::handle, py::handle, py::handle) {
    pending();
}

}  // namespace velmora::analysis
