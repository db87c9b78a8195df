// Whether a name of the module namespace is still bound to the module's own
// function, which can then be run directly (and quietly) instead of called.
// The module hands down the table of its functions as it binds them.
#pragma once

#include <pybind11/pybind11.h>

namespace velmora::analysis {

// The module's null-terminated method table; set once, before any call.
void set_own_functions(const PyMethodDef* functions);

bool is_own_function(pybind11::handle object, const char* name);

}  // namespace velmora::analysis
