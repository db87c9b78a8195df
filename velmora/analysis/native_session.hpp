// The spin loop of a simulated session on doubles.
//
//     while balance >= threshold[i] and balance < target:
//         result = draw()
//         balance = balance - stake[i]
//         if 1 <= result <= 13:
//             balance = balance + payout[i]; i = 0
//         else:
//             i += 1
//
// The loop stops early, for the caller to continue with Python objects, when
// the losing run reaches the end of the tables or an int balance nears the
// limit of exact doubles; and when the draws stop (an interrupt).
#pragma once

#include "velmora/analysis/session_tables.hpp"

namespace velmora::analysis {

struct NativeSession {
    double balance;
    int position;  // index into the Fibonacci sequence
    bool spun;     // at least one spin played
};

enum class SpinStop {
    finished,       // the loop condition failed: the session is over
    leave_native,   // the session goes on, but not on doubles
    draws_stopped,  // the draw source had nothing more to give
};

// Draws::next() returns a result 0..36, or a negative value to stop.
template <typename Draws>
SpinStop run_spins(const SessionTables& t, NativeSession& session, Draws& draws) {
    double balance = session.balance;
    int i = session.position;
    bool spun = session.spun;
    SpinStop stop = SpinStop::finished;
    while (balance >= t.loop_threshold[i] && balance < t.loop_target) {
        const int result = draws.next();
        if (result < 0) {
            stop = SpinStop::draws_stopped;
            break;
        }
        spun = true;
        balance = balance - t.stake[i];
        if (static_cast<unsigned>(result - 1) < 13u) {  // 1 <= result <= 13
            balance = balance + t.payout[i];
            i = 0;
        } else {
            ++i;
        }
    }
    if (stop == SpinStop::finished &&
        (i == t.size || (balance >= t.threshold[i] && balance < t.target))) {
        stop = SpinStop::leave_native;
    }
    session = {balance, i, spun};
    return stop;
}

}  // namespace velmora::analysis
