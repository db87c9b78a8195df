// The six public functions as the interpreter sees them: plain C functions
// with their parameter lists and documentation strings.
#pragma once

#include <Python.h>

namespace velmora::module {

// Null-terminated method table, in the order the functions are bound.
PyMethodDef* public_functions();

}  // namespace velmora::module
