// Python's int and float arithmetic carried out on doubles, where that is
// provably exact.
//
// A value remembers whether Python would hold it as an int or a float.
// Python computes int op int exactly, and float op int by converting the int
// to the nearest double first. Both agree with double arithmetic as long as
// every int involved is an integer of magnitude below 2^53; the operations
// below keep ints far below that (kIntLimit) and report anything else, so a
// caller can leave the computation to the interpreter.
#pragma once

#include <Python.h>

#include <optional>

namespace velmora::analysis {

struct ExactNumber {
    double value;
    bool is_int;
};

// Ints are kept below 2^50 in magnitude, which leaves room for a balance
// that moves by several such amounts without leaving exact doubles.
inline constexpr double kIntLimit = 0x1p50;

// The value of an exact int (or bool) or float object; nothing for any other
// type (subclasses may change the arithmetic) or for an int out of range.
std::optional<ExactNumber> exact_number(PyObject* object);

inline ExactNumber exact_int(double value) { return {value, true}; }

// a - b, a + b, a * b as Python computes them on these values; nothing when
// an int result leaves the exact range.
std::optional<ExactNumber> subtract(ExactNumber a, ExactNumber b);
std::optional<ExactNumber> add(ExactNumber a, ExactNumber b);
std::optional<ExactNumber> multiply(ExactNumber a, ExactNumber b);

// round(x, 2): an int stays unchanged.
ExactNumber round2(ExactNumber x);

}  // namespace velmora::analysis
