// The progression's number policy for the interpreter's numbers
// (common/progression.hpp): every operation and comparison is the Python
// statement's, so a host's own number type sees each one, in order.
#pragma once

#include <pybind11/pybind11.h>

#include "common/python/statements.hpp"

namespace common::python {

struct Numbers {
    using Number = py::object;
    static py::object real(double x) { return py::float_(x); }
    static py::object integer(long long n) { return py::int_(n); }
    static py::object add(const py::object& a, const py::object& b) { return checked(PyNumber_Add(a.ptr(), b.ptr())); }
    static py::object sub(const py::object& a, const py::object& b) {
        return checked(PyNumber_Subtract(a.ptr(), b.ptr()));
    }
    static py::object mul(const py::object& a, const py::object& b) {
        return checked(PyNumber_Multiply(a.ptr(), b.ptr()));
    }
    static void add_in_place(py::object& total, const py::object& amount) { python::add_in_place(total, amount); }
    static py::object round2(const py::object& x) { return python::round2(x); }
    static bool gt(const py::object& a, const py::object& b) { return python::gt(a, b); }
    static bool ge(const py::object& a, const py::object& b) { return python::ge(a, b); }
    static bool lt(const py::object& a, const py::object& b) { return python::lt(a, b); }
    static bool le(const py::object& a, const py::object& b) { return python::le(a, b); }
    static bool eq(const py::object& a, const py::object& b) { return python::eq(a, b); }
};

}  // namespace common::python
