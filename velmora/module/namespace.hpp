// The module namespace, reached at the moment of every use.
//
// Everything the strategy calls by a module-level name (the host modules,
// the standard services, the switch `test`, the six public functions) is
// looked up here when it is used, never cached: a host or a test that
// rebinds `Velmora.Kestrova` or `Velmora.time` redirects every later call.
#pragma once

#include <pybind11/pybind11.h>

namespace velmora::ns {

namespace py = pybind11;

// Records the executed module object (a new reference is kept) and the
// interpreter's builtins; `detach` forgets both after a failed execution.
void attach(PyObject* module);
void detach();

// `name` from the module namespace, else from the builtins, else NameError
// ("name 'X' is not defined"), as a Python global lookup does.
py::object global(const char* name);

// `name` from the interpreter's builtins only: the bodies' built-in
// functions (round, print, open, ...) ignore module attributes of that name.
py::object builtin(const char* name);

}  // namespace velmora::ns
