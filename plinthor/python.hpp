// The handful of interpreter services the installer uses, reached the way
// Python code reaches them: built-in functions from the builtins module and
// standard modules by import. Failures throw pybind11::error_already_set
// carrying the original exception.
#pragma once

#include <pybind11/pybind11.h>

#include <new>

namespace plinthor::python {

namespace py = pybind11;

inline py::object checked(PyObject* result) {
    if (!result) throw py::error_already_set();
    return py::reinterpret_steal<py::object>(result);
}

inline py::object import(const char* name) { return checked(PyImport_ImportModule(name)); }

// A built-in function such as open or print, from the interpreter's
// builtins (a module attribute of the same name does not shadow it).
inline py::object builtin(const char* name) { return import("builtins").attr(name); }

// `print(text)`, so a redirected sys.stdout receives the line.
inline void print_line(py::handle text) { builtin("print")(text); }

// `if x:`
inline bool truthy(py::handle x) {
    int result = PyObject_IsTrue(x.ptr());
    if (result < 0) throw py::error_already_set();
    return result != 0;
}

// `sequence[:-1]`
inline py::object drop_last(py::handle sequence) {
    py::object stop = checked(PyLong_FromLong(-1));
    py::object slice = checked(PySlice_New(nullptr, stop.ptr(), nullptr));
    return checked(PyObject_GetItem(sequence.ptr(), slice.ptr()));
}

// `a + b` with Python's own rules (a str subclass may answer with __radd__).
inline py::object add(py::handle a, py::handle b) { return checked(PyNumber_Add(a.ptr(), b.ptr())); }

// `needle in haystack`
inline bool contains(py::handle haystack, py::handle needle) {
    int result = PySequence_Contains(haystack.ptr(), needle.ptr());
    if (result < 0) throw py::error_already_set();
    return result != 0;
}

// The body of `try: ... except Exception as error: on_error(error)`:
// interrupts and exit requests (BaseException only) pass through.
template <typename Body, typename Handler>
void catch_ordinary(Body&& body, Handler&& on_error) {
    try {
        try {
            body();
        } catch (const std::bad_alloc&) {
            PyErr_NoMemory();  // an ordinary MemoryError, as Python would raise
            throw py::error_already_set();
        }
    } catch (py::error_already_set& error) {
        if (!error.matches(PyExc_Exception)) throw;
        on_error(error);
    }
}

}  // namespace plinthor::python
