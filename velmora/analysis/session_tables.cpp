#include "velmora/analysis/session_tables.hpp"

#include <limits>

#include "velmora/analysis/exact_numbers.hpp"

namespace velmora::analysis {

namespace {

// An int balance is held within +-2^51: with every int amount below 2^50 it
// then never leaves the exact doubles, whatever a spin adds or takes.
constexpr double kIntBalanceBound = 0x1p51;

struct Amounts {
    ExactNumber threshold, stake, payout;
};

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

unsigned long long fibonacci(int position) {
    unsigned long long previous = 1, current = 1;
    for (int k = 1; k < position; ++k) {
        unsigned long long next = previous + current;
        previous = current;
        current = next;
    }
    return current;
}

std::optional<SessionTables> session_tables(PyObject* base_unit, PyObject* initial_balance, PyObject* goal,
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

    SessionTables t;
    t.initial = initial->value;
    t.target = target->value;
    t.balance_is_int = initial->is_int && unit->is_int;
    t.zero_stake = unit->value == 0;
    unsigned long long previous = 1, current = 1;  // fib[i - 1], fib[i]
    for (int i = 0; i < SessionTables::kCapacity; ++i) {
        if (i >= 2) {
            unsigned long long next = previous + current;
            previous = current;
            current = next;
        }
        auto amounts = amounts_at(*unit, *floor, *thirteen_units, static_cast<double>(current));
        if (!amounts) break;
        t.threshold[i] = amounts->threshold.value;
        t.stake[i] = amounts->stake.value;
        t.payout[i] = amounts->payout.value;
        t.size = i + 1;
    }
    if (t.size == 0) return std::nullopt;

    for (int i = 0; i < t.size; ++i) {
        double threshold = t.threshold[i];
        // Comparisons keep a NaN a NaN (no loop), as Python's do.
        if (t.balance_is_int && threshold < -kIntBalanceBound) threshold = -kIntBalanceBound;
        t.loop_threshold[i] = threshold;
    }
    t.loop_threshold[t.size] = std::numeric_limits<double>::infinity();
    t.loop_target = t.balance_is_int && t.target > kIntBalanceBound ? kIntBalanceBound : t.target;
    return t;
}

}  // namespace velmora::analysis
