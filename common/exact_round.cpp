#include "common/exact_round.hpp"

#include <pybind11/pybind11.h>

#include <cmath>
#include <cstdint>

namespace common {

namespace {

// The exact path on integers alone: a finite x is m * 2^e exactly (m an
// integer below 2^53), so 100 x is the integer 100 m (below 2^60) over a
// power of two, and its nearest integer n (halves to even) is found without
// rounding. When n is itself a double (n <= 2^53), n / 100 is the double
// nearest to the decimal n / 100, as the parsing of Python's string gives.
// Returns false beyond that (|x| above about 9e13).
bool round2_on_integers(double x, double& out) {
    const double magnitude = std::fabs(x);
    if (magnitude >= 0x1p52) {  // a whole number already
        out = x;
        return true;
    }
    int exponent = 0;
    const double fraction = std::frexp(magnitude, &exponent);  // [0.5, 1), or 0
    const auto mantissa = static_cast<std::uint64_t>(std::ldexp(fraction, 53));
    const int shift = 53 - exponent;  // magnitude = mantissa / 2^shift, shift >= 1
    const std::uint64_t hundredfold = 100 * mantissa;
    std::uint64_t nearest = 0;  // below a half when shift >= 61, as 100 m < 2^60
    if (shift < 61) {
        nearest = hundredfold >> shift;
        const std::uint64_t rest = hundredfold - (nearest << shift);
        const std::uint64_t half = std::uint64_t{1} << (shift - 1);
        if (rest > half || (rest == half && (nearest & 1) != 0)) ++nearest;
    }
    if (nearest > (std::uint64_t{1} << 53)) return false;
    out = std::copysign(static_cast<double>(nearest) / 100.0, x);  // round(-0.001, 2) is -0.0
    return true;
}

// float.__round__(x, 2) by CPython itself: the decimal string correctly
// rounded to two places is parsed back, which is what its double_round does
// (the same dtoa in both directions). The interpreter's lock is taken: the
// odds core's sessions play on threads that do not hold it.
double round2_by_python(double x) {
    pybind11::gil_scoped_acquire held;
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
    if (round2_fast(x, out)) return out;
    if (!std::isfinite(x)) return x;  // non-finite values round to themselves
    return round2_on_integers(x, out) ? out : round2_by_python(x);
}

}  // namespace common
