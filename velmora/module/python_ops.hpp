// Python's own semantics for the few operations the bodies perform on host
// values: truth tests, comparisons, round(x, 2), print, tuple unpacking.
//
// Every one goes through the interpreter, so an int stays an int, a float
// rounds exactly as round() does, and an object with its own __eq__,
// __bool__ or __round__ behaves as it would in Python code. Failures throw
// pybind11::error_already_set carrying the original exception.
#pragma once

#include <pybind11/pybind11.h>

#include <array>
#include <cstddef>

#include "velmora/module/namespace.hpp"

namespace velmora::pyops {

namespace py = pybind11;

inline py::object checked(PyObject* result) {
    if (!result) throw py::error_already_set();
    return py::reinterpret_steal<py::object>(result);
}

// `if x:`
inline bool truthy(py::handle x) {
    int result = PyObject_IsTrue(x.ptr());
    if (result < 0) throw py::error_already_set();
    return result != 0;
}

// `if a <op> b:` -- the comparison's own result, then its truth value
// (no identity shortcut: a NaN is not equal to itself here either).
inline bool compare(py::handle a, py::handle b, int op) {
    return truthy(checked(PyObject_RichCompare(a.ptr(), b.ptr(), op)));
}
inline bool eq(py::handle a, py::handle b) { return compare(a, b, Py_EQ); }
inline bool ne(py::handle a, py::handle b) { return compare(a, b, Py_NE); }
inline bool lt(py::handle a, py::handle b) { return compare(a, b, Py_LT); }
inline bool le(py::handle a, py::handle b) { return compare(a, b, Py_LE); }
inline bool gt(py::handle a, py::handle b) { return compare(a, b, Py_GT); }
inline bool ge(py::handle a, py::handle b) { return compare(a, b, Py_GE); }

// `round(x, 2)` with the built-in round.
inline py::object round2(py::handle x) { return ns::builtin("round")(x, 2); }

// `print(text)` with the built-in print, so a redirected sys.stdout sees it.
inline void print_line(py::handle text) { ns::builtin("print")(text); }

// `a, b, ... = value`, with the messages of the interpreter the module is
// built for (CPython 3.12's unpack_iterable) for a wrong count.
template <std::size_t N>
std::array<py::object, N> unpack(py::handle value) {
    std::array<py::object, N> items;
    PyObject* iterator = PyObject_GetIter(value.ptr());
    if (!iterator) {
        PyTypeObject* type = Py_TYPE(value.ptr());
        if (PyErr_ExceptionMatches(PyExc_TypeError) && type->tp_iter == nullptr &&
            !PySequence_Check(value.ptr())) {
            PyErr_Format(PyExc_TypeError, "cannot unpack non-iterable %.200s object", type->tp_name);
        }
        throw py::error_already_set();
    }
    py::object it = py::reinterpret_steal<py::object>(iterator);
    for (std::size_t i = 0; i < N; ++i) {
        PyObject* item = PyIter_Next(iterator);
        if (!item) {
            if (PyErr_Occurred()) throw py::error_already_set();
            PyErr_Format(PyExc_ValueError, "not enough values to unpack (expected %zu, got %zu)", N, i);
            throw py::error_already_set();
        }
        items[i] = py::reinterpret_steal<py::object>(item);
    }
    PyObject* extra = PyIter_Next(iterator);
    if (extra) {
        // 3.12 names the expected count only, whatever the value's type.
        Py_DECREF(extra);
        PyErr_Format(PyExc_ValueError, "too many values to unpack (expected %zu)", N);
        throw py::error_already_set();
    }
    if (PyErr_Occurred()) throw py::error_already_set();
    return items;
}

}  // namespace velmora::pyops
