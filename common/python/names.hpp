// Names as Python code looks them up, at the moment of every use.
//
//     import name                -> import_module("name")
//     name   (a global)          -> global("name"): the module's namespace,
//                                   then the builtins, else NameError
//     print, round, open, ...    -> builtin("print"): the builtins only, as the
//                                   bodies' built-in calls are not shadowed
//                                   by module attributes of that name
//
// Nothing is cached: a host or a test that rebinds `Velmora.Kestrova` or
// `Velmora.time` redirects every later call. An error raised by the lookup
// itself (other than the name being absent) propagates unchanged.
#pragma once

#include <pybind11/pybind11.h>

#include "common/python/module_state.hpp"

namespace common::python {

namespace py = pybind11;

inline py::object import_module(const char* name) {
    PyObject* module = PyImport_ImportModule(name);
    if (!module) throw py::error_already_set();
    return py::reinterpret_steal<py::object>(module);
}

// As the interpreter raises it for an unbound global: this text, and the
// name in the exception's `name` attribute, which tracebacks use for their
// "Did you mean" suggestion.
[[noreturn]] inline void raise_name_error(const char* name) {
    PyErr_Format(PyExc_NameError, "name '%.200s' is not defined", name);
    PyObject* error = PyErr_GetRaisedException();
    PyObject* text = PyUnicode_FromString(name);
    if (!text || PyObject_SetAttrString(error, "name", text) < 0) PyErr_Clear();
    Py_XDECREF(text);
    PyErr_SetRaisedException(error);
    throw py::error_already_set();
}

inline py::object builtin(const char* name) {
    PyObject* builtins = module_state().builtins;
    if (!builtins) raise_name_error(name);
    PyObject* value = PyObject_GetAttrString(builtins, name);
    if (!value) {
        if (!PyErr_ExceptionMatches(PyExc_AttributeError)) throw py::error_already_set();
        PyErr_Clear();
        raise_name_error(name);
    }
    return py::reinterpret_steal<py::object>(value);
}

inline py::object global(const char* name) {
    if (PyObject* module = module_state().module) {
        PyObject* globals = PyModule_GetDict(module);  // borrowed, never fails for a module
        py::object key = py::reinterpret_steal<py::object>(PyUnicode_InternFromString(name));
        if (!key) throw py::error_already_set();
        PyObject* value = PyDict_GetItemWithError(globals, key.ptr());  // borrowed
        if (value) return py::reinterpret_borrow<py::object>(value);
        if (PyErr_Occurred()) throw py::error_already_set();
    }
    return builtin(name);
}

}  // namespace common::python
