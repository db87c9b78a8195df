// Reading a spin result and testing a stake against the table's maximums.
#pragma once

#include <pybind11/pybind11.h>

#include "velmora/engine/layout.hpp"
#include "velmora/host/host.hpp"

namespace velmora::engine {

namespace py = pybind11;

// The result as an int, or NO_RESULT when it does not convert.
py::object normalize_result(py::handle x);

// Whether `per_area_amt` is within the table's maximum for `kind` (a key of
// MAX_INDEX); a maximum that cannot be learnt lets the bet go.
bool limit_ok(const host::Host& host, const Layout& layout, const char* kind, py::handle per_area_amt);

}  // namespace velmora::engine
