// A session whose stakes are all 0 can never move its balance: unless it
// stops before its first bet it would never end, so the live session and the
// analysis tools refuse it with one error instead of looping for ever.
#pragma once

#include <pybind11/pybind11.h>

namespace velmora::endless {

namespace py = pybind11;

// An int, bool or float amount equal to 0 (-0.0 and False too). Other number
// types are the host's own and keep their arithmetic.
bool is_zero_amount(py::handle amount);

// ValueError: the session would never end.
[[noreturn]] void refuse();

}  // namespace velmora::endless
