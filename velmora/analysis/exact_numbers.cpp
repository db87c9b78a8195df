#include "velmora/analysis/exact_numbers.hpp"

#include <cmath>

#include "common/exact_round.hpp"

namespace velmora::analysis {

namespace {

// An int result is exact when its double is below the limit: the operands
// are exact integers, and rounding cannot bring a larger result below it.
std::optional<ExactNumber> checked(double value, bool is_int) {
    if (is_int && !(std::fabs(value) < kIntLimit)) return std::nullopt;
    return ExactNumber{value, is_int};
}

}  // namespace

std::optional<ExactNumber> exact_number(PyObject* object) {
    if (PyFloat_CheckExact(object)) return ExactNumber{PyFloat_AS_DOUBLE(object), false};
    if (PyLong_CheckExact(object) || PyBool_Check(object)) {
        int overflow = 0;
        long long value = PyLong_AsLongLongAndOverflow(object, &overflow);
        if (overflow != 0) return std::nullopt;
        return checked(static_cast<double>(value), true);  // exact below 2^53
    }
    return std::nullopt;
}

std::optional<ExactNumber> subtract(ExactNumber a, ExactNumber b) {
    return checked(a.value - b.value, a.is_int && b.is_int);
}

std::optional<ExactNumber> add(ExactNumber a, ExactNumber b) {
    return checked(a.value + b.value, a.is_int && b.is_int);
}

std::optional<ExactNumber> multiply(ExactNumber a, ExactNumber b) {
    return checked(a.value * b.value, a.is_int && b.is_int);
}

ExactNumber round2(ExactNumber x) { return x.is_int ? x : ExactNumber{common::round2(x.value), false}; }

}  // namespace velmora::analysis
