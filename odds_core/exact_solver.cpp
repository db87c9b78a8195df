// The exact odds, one peak at a time (see exact_solver.hpp).
//
//     waiting = {start: 1.0}                      # probability at entry states of peaks not yet solved
//     while waiting:
//         peak = lowest peak in waiting
//         states = search from its entry states   # successors of higher peaks go to `waiting`,
//                                                 # sessions that end go to their final balance
//         for component in strongly connected components, in topological order:
//             play its states until its share of probability has left it
//         forget the peak's states
#include "odds_core/exact_solver.hpp"

#include <algorithm>

#include "odds_core/peak_by_peak.hpp"
#include "odds_core/solve_stopped.hpp"

namespace odds {

namespace by_peak {

namespace {

// Rough size of a node of the waiting map, for the memory figure.
constexpr std::size_t kWaitingNodeBytes = 64;

}  // namespace

std::size_t PeakByPeak::bytes_held() const {
    return table_.capacity_bytes() + kind_.capacity() + entries_.capacity() * sizeof(entries_[0]) +
           (first_edge_.capacity() + first_exit_.capacity()) * 4 +
           (edges_.capacity() + exit_edges_.capacity()) * sizeof(by_peak::Edge) + exits_.capacity() * sizeof(Sum*) +
           (index_.capacity() + low_.capacity() + stack_.capacity() + order_.capacity() + component_end_.capacity() +
            postorder_.capacity()) * 4 +
           calls_.capacity() * 8 + (position_.capacity() + first_move_.capacity() + move_to_.capacity()) * 4 + move_pockets_.capacity() +
           (mass_.capacity() + visits_.capacity() + extra_.capacity()) * sizeof(double) +
           waiting_.size() * kWaitingNodeBytes + finals_.bytes();
}

void PeakByPeak::forget_peak() {
    table_.clear();
    kind_.clear();
    entries_.clear();
    first_edge_.assign(1, 0);
    first_exit_.assign(1, 0);
    edges_.clear();
    exit_edges_.clear();
    exits_.clear();
    order_.clear();
    component_end_.clear();
    postorder_.clear();
    move_to_.clear();
    move_pockets_.clear();
}

ExactResult PeakByPeak::run() {
    try {
        return solve_peaks();
    } catch (const SolveStopped&) {
        result_.stopped = true;
        result_.held_states = std::max(result_.held_states, table_.size());
        result_.states = states_found();
        return result_;
    }
}

ExactResult PeakByPeak::solve_peaks() {
    const StateKey start{0, 0, ladder_and_step(0, 1)};
    waiting_[{start.peak, start.balance, start.ladder_step}].add(1.0);
    result_.first_pass_stops_at_limit = !model_.plan(1, 0).within_limits;
    forget_peak();
    while (!waiting_.empty()) {
        peak_ = waiting_.begin()->first.peak;
        while (!waiting_.empty() && waiting_.begin()->first.peak == peak_) {
            const auto& [key, mass] = *waiting_.begin();
            entries_.emplace_back(add({key.balance, key.peak, key.ladder_step}), mass.value());
            waiting_.erase(waiting_.begin());
        }
        if (progress_) progress_(from_cents(origin_ + peak_), states_found());
        const bool within_budget = search();
        result_.held_states = std::max(result_.held_states, table_.size());
        if (!within_budget) {
            result_.states = states_found();
            return result_;
        }
        order_components();
        lay_out();
        solve_components();
        result_.bytes = std::max(result_.bytes, bytes_held());
        solved_states_ += table_.size();
        ++result_.peaks;
        forget_peak();
    }
    result_.states = states_found();

    std::map<std::int64_t, double> ascending;
    for (const auto& [cents, final] : finals_)
        if (final.probability.value() > 0.0) ascending.emplace(cents, final.probability.value());
    std::array<Sum, 4> outcome;
    Sum expected_final;
    for (auto [cents, probability] : ascending) {
        const double balance = from_cents(cents);
        outcome[static_cast<int>(model_.outcome(balance))].add(probability);
        expected_final.add(probability * balance);
        result_.final_balances.emplace_back(balance, probability);
    }
    for (std::size_t k = 0; k < outcome.size(); ++k) result_.outcome[k] = outcome[k].value();
    result_.expected_final = expected_final.value();
    result_.expected_spins = spins_.value();
    result_.expected_wagered = wagered_.value();
    result_.expected_resets = resets_.value();
    result_.complete = true;
    return result_;
}

}  // namespace by_peak

std::size_t exact_bytes_per_state() {
    // index and keys, kind, edges (up to five a state) and their exits, the
    // components' index, link, stack, order, postorder and the search's calls, the
    // positions, the moves (up to five) as (position, pockets), mass, visits
    // and a leap's extra
    return StateTable::kBytesPerState + 1 + 2 * 4 + 5 * (sizeof(by_peak::Edge) + sizeof(Sum*)) + 6 * 4 + 8 + 4 + 4 +
           5 * (4 + 1) + 8 + 8 + 8;
}

ExactResult solve_exact(const Settings& settings, std::size_t max_states, double tolerance,
                        const std::function<void()>& poll, const ExactProgress& progress) {
    return by_peak::PeakByPeak(settings, max_states, tolerance, poll, progress).run();
}

}  // namespace odds
