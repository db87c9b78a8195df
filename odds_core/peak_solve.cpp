// A peak's states played in their laid-out order until the probability
// that entered the peak has left it, and what they played passed on: the
// spins, the stakes, the resets and the probability of each exit.
#include <cmath>

#include "odds_core/peak_by_peak.hpp"

namespace odds::by_peak {

namespace {

constexpr double kRatiosAgree = 0.05;   // relative difference of two passes' ratios taken as settled
constexpr double kLargestRatio = 0.99;  // past it, passes to the end are as quick as a leap

}  // namespace

// Plays the states at positions [begin, end) once each, in order: each
// passes the probability waiting there on along its moves. A whole pass is
// one call, as this loop is where a solve spends most of its time.
void PeakByPeak::play(std::uint32_t begin, std::uint32_t end) {
    double* const mass = mass_.data();
    double* const visits = visits_.data();
    const std::uint32_t* const first_move = first_move_.data();
    const std::uint32_t* const move_to = move_to_.data();
    const std::uint8_t* const move_pockets = move_pockets_.data();
    for (std::uint32_t at = begin; at < end; ++at) {
        const double played = mass[at];
        mass[at] = 0.0;
        visits[at] += played;
        for (std::uint32_t e = first_move[at]; e < first_move[at + 1]; ++e)
            mass[move_to[e]] += played * kShare[move_pockets[e]];
    }
}

// Components in topological order, so that probability enters each one
// only from those before it. A state without a cycle is played once; the
// states of a component with cycles are played pass after pass, until no
// more than `tolerance_` of what entered the component is left in it.
// Then the probability each state played is passed on to the peak's exits.
void PeakByPeak::solve_components() {
    const auto count = static_cast<std::uint32_t>(table_.size());
    for (std::size_t c = component_end_.size(); c-- > 0;) {
        const std::uint32_t end = count - (c == 0 ? 0 : component_end_[c - 1]);
        const std::uint32_t begin = count - component_end_[c];
        every(end - begin);
        if (end - begin == 1) {
            play(begin, end);
            if (mass_[begin] == 0.0) continue;  // no loop to itself
        }
        solve_cycles(begin, end);
    }
    pass_on_visits();
}

// Pass after pass, what is left in a component shrinks by a ratio q that
// settles as the slowest way back dominates. Once two passes agree on q,
// a pass plays what is left divided by (1 - q): the rest of the geometric
// series at once. The extra probability played is exact as long as it is
// taken back afterwards (the passes are linear), so it is subtracted from
// what that pass leaves; what remains is the error of the estimate, small
// and of either sign, and the passes go on until it is below the tolerance.
void PeakByPeak::solve_cycles(std::uint32_t begin, std::uint32_t end) {
    double entered = 0.0;
    for (std::uint32_t k = begin; k < end; ++k) entered += std::fabs(mass_[k]);
    double last = entered, ratio = 0.0, last_ratio = 0.0;
    for (;;) {
        const bool leap = last_ratio > 0.0 && std::fabs(ratio - last_ratio) < kRatiosAgree * ratio &&
                          ratio < kLargestRatio;
        if (leap) {
            extra_.resize(end - begin);
            const double rest = ratio / (1.0 - ratio);
            for (std::uint32_t k = begin; k < end; ++k) {
                extra_[k - begin] = mass_[k] * rest;
                mass_[k] += extra_[k - begin];
            }
        }
        play(begin, end);
        ++result_.sweeps;
        if (leap)
            for (std::uint32_t k = begin; k < end; ++k) mass_[k] -= extra_[k - begin];
        double left = 0.0;
        for (std::uint32_t k = begin; k < end; ++k) left += std::fabs(mass_[k]);
        every(end - begin);
        if (left <= tolerance_ * entered) {
            result_.unresolved += left;
            for (std::uint32_t k = begin; k < end; ++k) mass_[k] = 0.0;
            return;
        }
        last_ratio = leap ? 0.0 : ratio;  // after a leap, q is measured afresh
        ratio = leap ? 0.0 : left / last;
        last = left;
    }
}

// What the peak's states played: the spins and stakes, the resets, and
// the probability that leaves the peak by each exit.
void PeakByPeak::pass_on_visits() {
    Sum spins, wagered, resets;
    for (std::uint32_t v = 0; v < table_.size(); ++v) {
        const double visits = visits_[position_[v]];
        if (visits == 0.0) continue;
        if (kind_[v] == StateKind::Betting) {
            spins.add(visits);
            const StateKey& key = table_[v];
            wagered.add(visits * model_.plan(static_cast<int>(key.step()), key.ladder()).total_bet);
        }
        for (std::uint32_t e = first_edge_[v]; e < first_edge_[v + 1]; ++e)
            if (edges_[e].reset) resets.add(visits * kShare[edges_[e].pockets]);
        for (std::uint32_t e = first_exit_[v]; e < first_exit_[v + 1]; ++e) {
            const Edge& edge = exit_edges_[e];
            const double share = visits * kShare[edge.pockets];
            exits_[edge.to]->add(share);
            if (edge.reset) resets.add(share);
        }
    }
    every(table_.size());
    spins_.add(spins.value());
    wagered_.add(wagered.value());
    resets_.add(resets.value());
}

}  // namespace odds::by_peak
