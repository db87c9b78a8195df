// The Velmora progression, written once for every implementation of the
// scheme: the live session instantiates it with the interpreter's numbers
// (every operation and comparison is then the Python statement's, in the
// statements' order) and the odds core with doubles.
//
//     units = stake_units(step, base_unit, ladder)   # split, straight, corner
//     stop if a unit in play is above its table maximum (split, straight_up, corner):
//         not round(unit, 2) <= maximum     # round(unit, 2): what a region carries
//     total_bet = round(unit_at(step) * regions_at(step), 2)
//     stop if not waiting and (balance - total_bet < floor or balance >= target)
//     balance = round(balance - total_bet, 2)                    # the bet
//     payout = 36.0 * unit (straight) + 18.0 * unit per split + 9.0 * unit per corner
//     win (payout > 0.0):
//         prev_peak = peak; balance = round(balance + round(payout, 2), 2)
//         if balance > peak: peak = balance
//         Step 1 or 2, or balance >= prev_peak: reset (Step 1, ladder 2.0, wait again)
//         else: ladder = ladder - ladder_step if that is > 2.0 else 2.0
//     loss: Step 1 -> 2 -> 3 (ladder 2.0); at Step 3 ladder = ladder + ladder_step
//     stop if balance < floor or balance >= target
//     outcome: "Won" if balance >= target, "Lost" if < floor, "Tied" if == initial,
//              else "Table Limit"
//     wait: at the start and after every reset, no stake until `wait` results
//           in a row miss the 16 straight-up numbers; the start-up history
//           (13 results, then the latest unless it repeats the newest) counts.
//
// floor = initial - loss_limit and target = initial + goal, computed where
// they are used, as the statements do.
//
// A number policy `P` supplies the arithmetic:
//
//     using Number;                       the amounts' type
//     Number real(double)                 a float literal of the statements (0.0, 2.0, 36.0)
//     Number integer(long long)           an int literal or count (0, 11, misses)
//     Number add(a, b), sub(a, b), mul(a, b), round2(a)
//     void add_in_place(Number& total, b)
//     bool gt(a, b), ge(a, b), lt(a, b), le(a, b), eq(a, b)
#pragma once

#include <utility>

#include "common/scheme.hpp"

namespace common::progression {

using scheme::Hits;
using scheme::kLastStep;
using scheme::LimitKind;
using scheme::Outcome;

template <class P>
using Number = typename P::Number;

// --- stake --------------------------------------------------------------

// Stake per region of each group at `step`; 0.0 for a group not in play.
template <class P>
struct StakeUnits {
    Number<P> split;
    Number<P> straight;
    Number<P> corner;
};

template <class P>
StakeUnits<P> stake_units(int step, const Number<P>& base_unit, const Number<P>& ladder) {
    if (step == 1) return {base_unit, P::real(0.0), P::real(0.0)};
    if (step == 2) return {base_unit, base_unit, P::real(0.0)};
    // Three products, one for each group, as three assignments take them.
    return {P::mul(base_unit, ladder), P::mul(base_unit, ladder), P::mul(base_unit, ladder)};
}

// What one region carries on the table: its stake rounded to cents. The
// table's maximums are tested on it, and a Step-3 continuation places it.
template <class P>
Number<P> placed_stake(const Number<P>& unit) {
    return P::round2(unit);
}

// The table's test of a stake per region against its kind's maximum:
// round(unit, 2) <= maximum. The stake is rounded before `maximum()` is
// asked, as the live table's maximums come from a host call.
template <class P, class Maximum>
bool within_maximum(const Number<P>& unit, Maximum&& maximum) {
    const Number<P> amount = placed_stake<P>(unit);
    return P::le(amount, maximum());
}

// The table limits, in the session's order, each tested only when its unit
// is above 0; `limit_ok(kind, unit)` answers for the table (within_maximum).
template <class P, class LimitOk>
bool within_table_limits(const StakeUnits<P>& units, LimitOk&& limit_ok) {
    const Number<P> zero = P::integer(0);
    if (P::gt(units.split, zero) && !limit_ok(LimitKind::Split, units.split)) return false;
    if (P::gt(units.straight, zero) && !limit_ok(LimitKind::StraightUp, units.straight)) return false;
    if (P::gt(units.corner, zero) && !limit_ok(LimitKind::Corner, units.corner)) return false;
    return true;
}

// The stake per region that a spin at `step` carries on every region in play.
template <class P>
Number<P> unit_at(int step, const Number<P>& base_unit, const Number<P>& ladder) {
    return step <= 2 ? base_unit : P::mul(base_unit, ladder);
}

// round(unit * regions, 2): the spin's whole stake.
template <class P>
Number<P> total_bet(int step, const Number<P>& base_unit, const Number<P>& ladder) {
    const Number<P> per_area = unit_at<P>(step, base_unit, ladder);
    return P::round2(P::mul(per_area, P::integer(static_cast<long long>(scheme::regions_at(step)))));
}

template <class P>
Number<P> debit(const Number<P>& balance, const Number<P>& total_bet) {
    return P::round2(P::sub(balance, total_bet));
}

// --- payout -------------------------------------------------------------

// Gross payout on the unrounded stakes, summed over the regions holding the
// result in the settlement's order: the straight, each split, each corner.
template <class P>
Number<P> payout(int step, const Number<P>& base_unit, const Number<P>& ladder, const Hits& hits) {
    Number<P> gross = P::real(0.0);
    if (step >= 2 && hits.straight) {
        const Number<P> straight_unit = step == 2 ? base_unit : P::mul(base_unit, ladder);
        P::add_in_place(gross, P::mul(P::real(scheme::kStraightGross), straight_unit));
    }
    const Number<P> split_unit = step <= 2 ? base_unit : P::mul(base_unit, ladder);
    for (int k = 0; k < hits.splits; ++k) P::add_in_place(gross, P::mul(P::real(scheme::kSplitGross), split_unit));
    if (step >= 3) {
        const Number<P> corner_unit = P::mul(base_unit, ladder);
        for (int k = 0; k < hits.corners; ++k) {
            P::add_in_place(gross, P::mul(P::real(scheme::kCornerGross), corner_unit));
        }
    }
    return gross;
}

template <class P>
bool is_win(const Number<P>& payout) {
    return P::gt(payout, P::real(0.0));
}

// What a win adds to the balance.
template <class P>
Number<P> credit(const Number<P>& payout) {
    return P::round2(payout);
}

// --- transitions --------------------------------------------------------

enum class Move {
    Reset,       // Step 1, ladder 2.0, waiting again when the session waits
    NextStep,    // Step 1 -> 2
    EnterStep3,  // Step 2 -> 3, ladder 2.0
    LadderUp,    // a Step-3 loss
    LadderDown,  // a Step-3 win below the peak before the spin
};

// Settles a spin whose stake was debited: the balance and its peak on a win,
// the step on a loss. The ladder's own move is the caller's (ladder_after),
// since the live session logs it and the odds core interns it. `credit()`
// gives the win's round(payout, 2).
template <class P, class Credit>
Move settle(int& step, Number<P>& balance, Number<P>& peak, bool won, Credit&& credit) {
    if (won) {
        const Number<P> prev_peak = peak;
        balance = P::round2(P::add(balance, credit()));
        if (P::gt(balance, peak)) peak = balance;
        if (step < kLastStep || P::ge(balance, prev_peak)) {
            step = 1;
            return Move::Reset;
        }
        return Move::LadderDown;
    }
    if (step < kLastStep) {
        step += 1;
        return step == kLastStep ? Move::EnterStep3 : Move::NextStep;
    }
    return Move::LadderUp;
}

template <class P>
Number<P> ladder_start() {
    return P::real(scheme::kLadderStart);
}

template <class P>
bool at_ladder_start(const Number<P>& ladder) {
    return P::eq(ladder, ladder_start<P>());
}

template <class P>
Number<P> ladder_up(const Number<P>& ladder, const Number<P>& ladder_step) {
    return P::add(ladder, ladder_step);
}

// Down by a step, never below the start.
template <class P>
Number<P> ladder_down(const Number<P>& ladder, const Number<P>& ladder_step) {
    Number<P> lowered = P::sub(ladder, ladder_step);
    return P::gt(lowered, ladder_start<P>()) ? lowered : ladder_start<P>();
}

// Which way a move takes the ladder, however the ladder is held: `start()`
// gives the start, `up(ladder)` and `down(ladder)` a step either way; a move
// from Step 1 to 2 leaves it as it is.
template <class Ladder, class Start, class Up, class Down>
Ladder move_ladder(Move move, const Ladder& ladder, Start&& start, Up&& up, Down&& down) {
    switch (move) {
        case Move::Reset:
        case Move::EnterStep3: return start();
        case Move::LadderUp: return up(ladder);
        case Move::LadderDown: return down(ladder);
        case Move::NextStep: break;
    }
    return ladder;
}

// The ladder's value after a move.
template <class P>
Number<P> ladder_after(Move move, const Number<P>& ladder, const Number<P>& ladder_step) {
    return move_ladder(
        move, ladder, [] { return ladder_start<P>(); },
        [&](const Number<P>& from) { return ladder_up<P>(from, ladder_step); },
        [&](const Number<P>& from) { return ladder_down<P>(from, ladder_step); });
}

// --- stops and outcome --------------------------------------------------

// The session's rounded start values and the two lines they draw.
template <class P>
struct Lines {
    Number<P> initial;
    Number<P> goal;
    Number<P> loss_limit;

    Number<P> floor() const { return P::sub(initial, loss_limit); }
    Number<P> target() const { return P::add(initial, goal); }
};

// Before a bet: it could take the balance below the floor, or the goal is reached.
template <class P>
bool stops_before_bet(const Number<P>& balance, const Number<P>& total_bet, const Lines<P>& lines) {
    // Left operand first, as Python evaluates it (an argument list has no order).
    const Number<P> after_bet = P::sub(balance, total_bet);
    if (P::lt(after_bet, lines.floor())) return true;
    return P::ge(balance, lines.target());
}

// At the end of every pass.
template <class P>
bool stops_after_pass(const Number<P>& balance, const Lines<P>& lines) {
    if (P::lt(balance, lines.floor())) return true;
    return P::ge(balance, lines.target());
}

// The label, from the final balance alone, whatever stopped the session.
template <class P>
Outcome outcome(const Number<P>& balance, const Lines<P>& lines) {
    if (P::ge(balance, lines.target())) return Outcome::Won;
    if (P::lt(balance, lines.floor())) return Outcome::Lost;
    if (P::eq(balance, lines.initial)) return Outcome::Tied;
    return Outcome::TableLimit;
}

// --- the wait -----------------------------------------------------------

// Results at the end of the history (`newest_is_hit(k)`: whether the k-th
// newest, k = 0, 1, ..., is one of the scheme's numbers) that miss them.
template <class IsHit>
long long tail_misses(long long size, IsHit&& newest_is_hit) {
    long long misses = 0;
    while (misses < size && !newest_is_hit(misses)) ++misses;
    return misses;
}

// The start-up's latest result joins the history unless it is the round
// already read as the newest entry.
template <class Differs>
bool latest_joins_history(long long size, Differs&& differs_from_newest) {
    return size == 0 || differs_from_newest();
}

// The optional wait for a run of misses before betting.
template <class P>
class Wait {
public:
    explicit Wait(Number<P> wait) : wait_(std::move(wait)) {}

    // The session's start; a history whose newest results already hold the
    // run skips the wait. `tail_misses()` is asked only when waiting.
    template <class TailMisses>
    void start(TailMisses&& tail_misses) {
        waiting_ = P::gt(wait_, P::integer(0));
        misses_ = 0;
        if (waiting_) {
            misses_ = tail_misses();
            end_if_run();
        }
    }

    // Every result read, staked on or not.
    void count(bool hit) {
        if (!waiting_) return;
        misses_ = hit ? 0 : misses_ + 1;
        end_if_run();
    }

    // After a reset the run is counted from 0 again.
    void restart() {
        if (!P::gt(wait_, P::integer(0))) return;
        waiting_ = true;
        misses_ = 0;
    }

    bool waiting() const { return waiting_; }
    long long misses() const { return misses_; }

private:
    void end_if_run() {
        if (!P::ge(P::integer(misses_), wait_)) return;
        waiting_ = false;
        misses_ = 0;
    }

    Number<P> wait_;
    bool waiting_ = false;
    long long misses_ = 0;
};

}  // namespace common::progression
