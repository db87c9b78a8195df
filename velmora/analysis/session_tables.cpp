/*
 * Precomputes, for each length of losing run, the threshold, stake and payout of the next spin as
 * doubles, so that run_spins() only indexes arrays. make() converts the four arguments and fills
 * the first positions; grow() adds more when a losing run reaches the end. An operation that
 * yields no ExactNumber makes make() return nothing, which sends the plan to Python objects; in
 * grow() it ends the tables for good.
 */
#include "velmora/analysis/session_tables.hpp"

#include <limits>

namespace velmora::analysis {

namespace {

// Positions computed at first and per growth: a session rarely loses more
// than a few times in a row, and a single session should cost little.
constexpr int kFirstPositions = 8;
constexpr int kMorePositions = 16;

// An int balance is held within +-2^51: with every int amount below 2^50 it
// then never leaves the exact doubles, whatever a spin adds or takes.
constexpr double kIntBalanceBound = 0x1p51;

struct Amounts {
    ExactNumber threshold, stake, payout;
};

// The grouping follows play_objects(): (13 * unit) * fib for the threshold, (fib * unit) * 13 for
// the stake, (36 * fib) * unit for the payout. Another grouping could round a float unit
// differently.
std::optional<Amounts> amounts_at(ExactNumber unit, ExactNumber floor, ExactNumber thirteen_units, double fib) {
    const ExactNumber multiplier = exact_int(fib);
    auto condition_stake = multiply(thirteen_units, multiplier);
    if (!condition_stake) return std::nullopt;
    auto threshold = add(floor, *condition_stake);
    auto unit_stake = multiply(multiplier, unit);
    if (!threshold || !unit_stake) return std::nullopt;
    auto stake = multiply(*unit_stake, exact_int(13));
    auto gross_multiplier = multiply(exact_int(36), multiplier);
    if (!stake || !gross_multiplier) return std::nullopt;
    auto gross = multiply(*gross_multiplier, unit);
    if (!gross) return std::nullopt;
    return Amounts{*threshold, *stake, round2(*gross)};
}

}  // namespace

// Positions 0 and 1 both give 1; position 4 runs the loop three times, through 2 and 3, and gives
// 5.
unsigned long long fibonacci(int position) {
    unsigned long long previous = 1, current = 1;
    for (int k = 1; k < position; ++k) {
        unsigned long long next = previous + current;
        previous = current;
        current = next;
    }
    return current;
}

std::optional<SessionTables> SessionTables::make(PyObject* base_unit, PyObject* initial_balance, PyObject* goal,
                                                 PyObject* max_loss) {
    auto unit = exact_number(base_unit);
    auto initial = exact_number(initial_balance);
    auto gain = exact_number(goal);
    auto loss = exact_number(max_loss);
    if (!unit || !initial || !gain || !loss) return std::nullopt;
    auto floor = subtract(*initial, *loss);
    auto target = add(*initial, *gain);
    auto thirteen_units = multiply(exact_int(13), *unit);
    if (!floor || !target || !thirteen_units) return std::nullopt;

    SessionTables t(*unit, *floor, *thirteen_units);
    t.initial = initial->value;
    t.target = target->value;
    // Goal and loss enter only the comparisons, so the balance stays an int when the starting
    // balance and the unit are ints.
    t.balance_is_int = initial->is_int && unit->is_int;
    t.zero_stake = unit->value == 0;
    // Comparisons keep a NaN a NaN (no loop), as Python's do.
    t.loop_target = t.balance_is_int && t.target > kIntBalanceBound ? kIntBalanceBound : t.target;
    t.loop_threshold[0] = std::numeric_limits<double>::infinity();
    if (!t.grow()) return std::nullopt;
    return t;
}

bool SessionTables::grow() {
    const int old_size = size;
    // The sizes aimed at are 8, 24, 40 and so on, cut off at kCapacity.
    const int wanted = old_size == 0 ? kFirstPositions : old_size + kMorePositions;
    while (!exhausted_ && size < wanted && size < kCapacity) {
        auto amounts = amounts_at(unit_, floor_, thirteen_units_, static_cast<double>(fib_next_));
        if (!amounts) {
            exhausted_ = true;
            break;
        }
        const unsigned long long following = fib_next_ + fib_after_;
        fib_next_ = fib_after_;
        fib_after_ = following;
        threshold[size] = amounts->threshold.value;
        stake[size] = amounts->stake.value;
        payout[size] = amounts->payout.value;
        // Raising the bound to -2^51 stops the native loop early; run_spins() then finds the true
        // threshold still met and returns leave_native.
        double bound = threshold[size];
        if (balance_is_int && bound < -kIntBalanceBound) bound = -kIntBalanceBound;
        loop_threshold[size] = bound;
        ++size;
    }
    // Infinity fails the loop test for a finite balance, so run_spins() stops at i == size without
    // a bounds check. The entry needs one slot beyond the last position and moves up with each
    // growth.
    loop_threshold[size] = std::numeric_limits<double>::infinity();
    return size > old_size;
}

}  // namespace velmora::analysis
