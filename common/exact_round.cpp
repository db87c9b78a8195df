#include "common/exact_round.hpp"

#include <pybind11/pybind11.h>

namespace common {

namespace {

// float.__round__(x, 2): non-finite values round to themselves; otherwise the
// decimal string correctly rounded to two places is parsed back, which is
// what CPython's double_round does (the same dtoa in both directions).
double round2_exact(double x) {
    if (!std::isfinite(x)) return x;
    char* text = PyOS_double_to_string(x, 'f', 2, 0, nullptr);
    if (!text) throw pybind11::error_already_set();
    double value = PyOS_string_to_double(text, nullptr, nullptr);
    PyMem_Free(text);
    if (value == -1.0 && PyErr_Occurred()) throw pybind11::error_already_set();
    return value;
}

}  // namespace

double round2(double x) {
    double out;
    return round2_fast(x, out) ? out : round2_exact(x);
}

}  // namespace common
