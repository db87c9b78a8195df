// round(x, 2) for a float, exactly as Python computes it.
//
// Python rounds the exact binary value of x to two decimals (halves to even)
// and returns the double nearest to that decimal. With y = x * 100:
//
// - away from a half-way point, the integer nearest to y is the integer
//   nearest to the exact product, and n / 100 is the double nearest to the
//   decimal n / 100 (one correctly rounded division);
// - near a half-way point (or for huge and non-finite values) the product's
//   rounding error could decide the side, so the exact binary value decides,
//   on integers; past 2^53 hundredths, Python's own algorithm (correctly
//   rounded decimal formatting, then correctly rounded parsing).
//
// Only that last path touches the interpreter, and it takes its lock: round2
// may be called on any thread.
#pragma once

#include <cmath>

namespace common {

// Sets `out` and returns true when x is provably away from a half-way point.
inline bool round2_fast(double x, double& out) {
    const double y = x * 100.0;
    // Nearest integer, halves to even, for |y| < 2^51 (default rounding mode).
    constexpr double kShifter = 6755399441055744.0;  // 1.5 * 2^52
    const double nearest = (y + kShifter) - kShifter;
    // Exact: y and its nearest integer are within a factor 2 (or the integer is 0).
    const double distance = std::fabs(y - nearest);
    // The product's rounding error is at most half an ulp of y, and a y that
    // is not itself a half-way point is at least an ulp away from one; the
    // test keeps a margin of several ulps (|y| * 2^-50) on top of that. It
    // fails for NaN, infinities and |y| >= 2^49, which take the exact path.
    if (!(0.5 - distance > std::fabs(y) * 0x1p-50)) return false;
    out = std::copysign(nearest / 100.0, x);  // round(-0.001, 2) is -0.0
    return true;
}

// Python's round(x, 2) for any double; may raise MemoryError (as
// pybind11::error_already_set) past 2^53 hundredths.
double round2(double x);

}  // namespace common
