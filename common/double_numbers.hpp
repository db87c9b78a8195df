// The progression's number policy for doubles (common/progression.hpp): the
// odds core's arithmetic, with Python's round(x, 2).
#pragma once

#include "common/exact_round.hpp"

namespace common {

// Stateless pass-through to the built-in double operators: sums and products stay unrounded until
// the calling template asks for round2.
struct DoubleNumbers {
    using Number = double;
    static double real(double x) { return x; }
    static double integer(long long n) { return static_cast<double>(n); }
    static double add(double a, double b) { return a + b; }
    static double sub(double a, double b) { return a - b; }
    static double mul(double a, double b) { return a * b; }
    static void add_in_place(double& total, double amount) { total += amount; }
    // The qualifier matters: a bare round2 would find this member and recurse.
    static double round2(double x) { return common::round2(x); }
    static bool gt(double a, double b) { return a > b; }
    static bool ge(double a, double b) { return a >= b; }
    static bool lt(double a, double b) { return a < b; }
    static bool le(double a, double b) { return a <= b; }
    // Exact, with no tolerance: 0.1 + 0.2 equals 0.3 only after round2, so amounts compared here
    // need rounding first.
    static bool eq(double a, double b) { return a == b; }
};

}  // namespace common
