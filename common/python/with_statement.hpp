// `with manager as value: return body(value)`, as the interpreter runs it.
//
//     enter = type(manager).__enter__         # looked up on the type
//     exit = type(manager).__exit__
//     value = enter(manager)
//     try:
//         return body(value)
//     except BaseException as error:
//         if exit(manager, type(error), error, error.__traceback__):
//             return None                     # the manager suppressed it
//         raise                               # the same object, unchanged
//     else:
//         exit(manager, None, None, None)
//
// An error that the C API raised with no Python frame in between has no
// traceback: __exit__ then gets None in its place, as it would in Python.
// So a file is closed on every way out, and an error raised by __exit__
// itself has the body's error as its __context__.
#pragma once

#include <pybind11/pybind11.h>

#include <new>

#include "common/python/handling.hpp"
#include "common/python/statements.hpp"

namespace common::python {

namespace detail {

// type(manager).<name>, bound to `manager` as a special-method lookup binds
// it; null with no error set when the type has no such attribute.
inline py::object special_method(py::handle manager, const char* name) {
    py::object key = checked(PyUnicode_InternFromString(name));
    PyTypeObject* type = Py_TYPE(manager.ptr());
    PyObject* found = _PyType_Lookup(type, key.ptr());  // borrowed; sets no error
    if (!found) return py::object();
    descrgetfunc bind = Py_TYPE(found)->tp_descr_get;
    if (!bind) return py::reinterpret_borrow<py::object>(found);
    return checked(bind(found, manager.ptr(), reinterpret_cast<PyObject*>(type)));
}

[[noreturn]] inline void raise_not_a_manager(py::handle manager, const char* missed) {
    PyErr_Format(PyExc_TypeError, "'%.200s' object does not support the context manager protocol%s",
                 Py_TYPE(manager.ptr())->tp_name, missed);
    throw py::error_already_set();
}

// What __exit__ says about `error`: true when it suppresses it.
inline bool exit_suppresses(py::handle exit, py::error_already_set& error) {
    Handling handling(error);
    py::object value = error.value();
    PyObject* traceback = PyException_GetTraceback(value.ptr());  // a new reference, or null
    py::object trace = traceback ? py::reinterpret_steal<py::object>(traceback) : py::none();
    py::object type = py::reinterpret_borrow<py::object>(PyExceptionInstance_Class(value.ptr()));
    return truthy(checked(PyObject_CallFunctionObjArgs(exit.ptr(), type.ptr(), value.ptr(), trace.ptr(), nullptr)));
}

}  // namespace detail

template <typename Body>
py::object with_statement(py::handle manager, Body&& body) {
    py::object enter = detail::special_method(manager, "__enter__");
    if (!enter) detail::raise_not_a_manager(manager, "");
    py::object exit = detail::special_method(manager, "__exit__");
    if (!exit) detail::raise_not_a_manager(manager, " (missed __exit__ method)");
    py::object value = checked(PyObject_CallNoArgs(enter.ptr()));
    py::object result;
    try {
        try {
            result = body(value);
        } catch (const std::bad_alloc&) {
            PyErr_NoMemory();  // what Python would have raised inside the block
            throw py::error_already_set();
        }
    } catch (py::error_already_set& error) {
        if (!detail::exit_suppresses(exit, error)) throw;
        return py::none();
    }
    checked(PyObject_CallFunctionObjArgs(exit.ptr(), Py_None, Py_None, Py_None, nullptr));
    return result;
}

}  // namespace common::python
