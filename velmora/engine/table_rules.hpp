// Reading a spin result and testing a stake against the table's maximums.
#pragma once

#include <pybind11/pybind11.h>

#include "common/scheme.hpp"
#include "velmora/host/host.hpp"
#include "velmora/layout/layout.hpp"

namespace velmora::engine {

namespace py = pybind11;

// The result as an int, or NO_RESULT when it does not convert.
py::object normalize_result(py::handle x);

// Whether `per_area_amt` is within the table's maximum for `kind` (looked
// up by its name in MAX_INDEX); a maximum that cannot be learnt lets the bet go.
bool limit_ok(const host::Host& host, const layout::Layout& layout, common::scheme::LimitKind kind,
              py::handle per_area_amt);

}  // namespace velmora::engine
