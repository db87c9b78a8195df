// Whether the Python objects a simulated session uses are the standard ones
// whose behaviour the native code reproduces.
//
// A session calls `random.randint(0, 36)` with `random` as bound on the
// module, and the built-in `round`. The native path stands in for them only
// when `random.randint` is the bound method of a plain `random.Random`
// instance whose methods are the standard library's own (nothing reassigned
// on the class or the instance), and `round` is the interpreter's. Nothing
// here runs Python code: values are read from dictionaries, never through
// attribute hooks.
#pragma once

#include <pybind11/pybind11.h>

namespace velmora::analysis {

namespace py = pybind11;

// The `random.Random` instance behind the module's `random.randint`, or a
// null object when it is anything else. Raises NameError, as a draw would,
// when the module has no `random`.
py::object standard_generator();

// True when the built-in `round` is the interpreter's own.
bool standard_round();

}  // namespace velmora::analysis
