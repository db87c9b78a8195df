// Python's own semantics for the few statements the bodies perform on
// values they are given: truth tests, comparisons, `in`, `+`, indexing,
// int() and float(), str() and format(), tuple unpacking, round(x, 2) and
// print().
//
//     if x: ...                  truthy(x)
//     a == b, a < b, ...         eq(a, b), lt(a, b), ...   (then their truth value)
//     item in container          contains(container, item)
//     total += amount            add_in_place(total, amount)
//     a, b = value               unpack<2>(value)
//
// Every one goes through the interpreter, so an int stays an int, a float
// rounds exactly as round() does, and an object with its own __eq__,
// __bool__ or __round__ behaves as it would in Python code. Failures throw
// pybind11::error_already_set carrying the original exception.
#pragma once

#include <pybind11/pybind11.h>

#include <array>
#include <cstddef>
#include <initializer_list>

#include "common/python/names.hpp"

namespace common::python {

namespace py = pybind11;

// A new reference from the C API, or the error it set.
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

// `item in container`
inline bool contains(py::handle container, py::handle item) {
    int result = PySequence_Contains(container.ptr(), item.ptr());
    if (result < 0) throw py::error_already_set();
    return result != 0;
}

// `a + b` with Python's own rules (a str subclass may answer with __radd__).
inline py::object add(py::handle a, py::handle b) { return checked(PyNumber_Add(a.ptr(), b.ptr())); }

// `total += amount`: the in-place form, so a number type with its own
// __iadd__ is asked first.
inline void add_in_place(py::object& total, py::handle amount) {
    total = checked(PyNumber_InPlaceAdd(total.ptr(), amount.ptr()));
}

// `sequence[index]`
inline py::object item(py::handle sequence, Py_ssize_t index) {
    py::object key = checked(PyLong_FromSsize_t(index));
    return checked(PyObject_GetItem(sequence.ptr(), key.ptr()));
}

// `sequence[:-1]`
inline py::object drop_last(py::handle sequence) {
    py::object stop = checked(PyLong_FromLongLong(-1));
    py::object slice = checked(PySlice_New(nullptr, stop.ptr(), nullptr));
    return checked(PyObject_GetItem(sequence.ptr(), slice.ptr()));
}

// `int(x)`, `float(x)`
inline py::object to_int(py::handle x) { return checked(PyNumber_Long(x.ptr())); }
inline py::object to_float(py::handle x) { return checked(PyNumber_Float(x.ptr())); }

// `str(x)`, `format(x, spec)`
inline py::object str_of(py::handle x) { return checked(PyObject_Str(x.ptr())); }
inline py::object format(py::handle x, const char* spec) {
    py::str format_spec(spec);
    return checked(PyObject_Format(x.ptr(), format_spec.ptr()));
}

// `"".join(pieces)`: the pieces are texts already (str() or format() of a
// value, or literals).
inline py::object join(std::initializer_list<py::handle> pieces) {
    py::list parts;
    for (py::handle piece : pieces) parts.append(piece);
    return checked(PyUnicode_Join(py::str("").ptr(), parts.ptr()));
}

// `round(x, 2)` with the built-in round.
inline py::object round2(py::handle x) { return builtin("round")(x, 2); }

// `print(text)` with the built-in print, so a redirected sys.stdout sees it.
inline void print_line(py::handle text) { builtin("print")(text); }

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
    py::object owned_iterator = py::reinterpret_steal<py::object>(iterator);
    for (std::size_t i = 0; i < N; ++i) {
        PyObject* next = PyIter_Next(iterator);
        if (!next) {
            if (PyErr_Occurred()) throw py::error_already_set();
            PyErr_Format(PyExc_ValueError, "not enough values to unpack (expected %zu, got %zu)", N, i);
            throw py::error_already_set();
        }
        items[i] = py::reinterpret_steal<py::object>(next);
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

}  // namespace common::python
