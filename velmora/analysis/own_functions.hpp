// Whether a name of the module namespace is still bound to the module's own
// function, which can then be run directly (and quietly) instead of called.
#pragma once

#include <pybind11/pybind11.h>

namespace velmora::analysis {

bool is_own_function(pybind11::handle object, const char* name);

}  // namespace velmora::analysis
