// The amounts of a simulated session, computed once for a set of arguments.
//
// Every amount a spin needs depends only on the arguments and the position
// in the Fibonacci sequence, so the loop test, the stake and the rounded
// payout are computed once per position, in the expression order of the
// model (that order decides the last bit of some stakes):
//
//     threshold[i] = (initial_balance - max_loss) + (13 * base_unit) * fib[i]
//     stake[i]     = (fib[i] * base_unit) * 13
//     payout[i]    = round((36 * fib[i]) * base_unit, 2)
//
// The tables exist only when the arguments are ints and floats whose Python
// arithmetic is provably the double arithmetic below. They start with the
// first positions and grow when a losing run reaches their end, as far as
// that stays true (a longer losing run continues with Python objects).
#pragma once

#include <Python.h>

#include <array>
#include <optional>

#include "velmora/analysis/exact_numbers.hpp"

namespace velmora::analysis {

class SessionTables {
public:
    static constexpr int kCapacity = 80;

    // Nothing when an argument is not an exact int or float in range.
    static std::optional<SessionTables> make(PyObject* base_unit, PyObject* initial_balance, PyObject* goal,
                                             PyObject* max_loss);

    // Adds the next positions; false when no further position is exact.
    bool grow();

    int size = 0;  // positions 0 .. size-1; position `size` ends the native loop
    // Python's values.
    std::array<double, kCapacity> threshold{};
    std::array<double, kCapacity> stake{};
    std::array<double, kCapacity> payout{};
    double initial = 0;  // initial_balance
    double target = 0;   // initial_balance + goal
    // The native loop's bounds: Python's, narrowed where an int balance could
    // otherwise leave exact doubles, and +infinity at position `size`.
    std::array<double, kCapacity + 1> loop_threshold{};
    double loop_target = 0;

    bool balance_is_int = false;  // an int balance stays an int (int unit)
    bool zero_stake = false;      // a zero unit: the balance can never move

private:
    SessionTables(ExactNumber unit, ExactNumber floor, ExactNumber thirteen_units)
        : unit_(unit), floor_(floor), thirteen_units_(thirteen_units) {}

    ExactNumber unit_, floor_, thirteen_units_;
    unsigned long long fib_next_ = 1, fib_after_ = 1;  // fib[size], fib[size + 1]
    bool exhausted_ = false;
};

// fib[i] of the model's sequence 1, 1, 2, 3, 5, ... (i <= kCapacity).
unsigned long long fibonacci(int position);

}  // namespace velmora::analysis
