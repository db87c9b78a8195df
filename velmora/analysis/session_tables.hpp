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
// arithmetic is provably the double arithmetic below; they cover the
// positions where that stays true (a longer losing run continues with
// Python objects).
#pragma once

#include <Python.h>

#include <array>
#include <optional>

namespace velmora::analysis {

struct SessionTables {
    static constexpr int kCapacity = 80;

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
};

// Nothing when an argument is not an exact int or float in range.
std::optional<SessionTables> session_tables(PyObject* base_unit, PyObject* initial_balance, PyObject* goal,
                                            PyObject* max_loss);

// fib[i] of the model's sequence 1, 1, 2, 3, 5, ... (i < kCapacity + 1).
unsigned long long fibonacci(int position);

}  // namespace velmora::analysis
