// A peak's states and their edges, searched from the states where
// probability entered the peak. Each edge leads to a state of the peak, or
// leaves it: to a final balance, or to the entry state of a higher peak,
// where its probability waits until that peak is solved.
#include <stdexcept>

#include "odds_core/peak_by_peak.hpp"

namespace odds::by_peak {

std::uint32_t PeakByPeak::add(const StateKey& key) {
    bool added = false;
    return table_.find_or_add(key, added);
}

void PeakByPeak::exit_to_final(std::int64_t cents, bool by_spin, int pockets) {
    FinalBalance& final = finals_[cents];
    if (by_spin && !final.ended_by_spin) {
        final.ended_by_spin = true;
        ++ended_by_spin_;
    }
    exits_.push_back(&final.probability);
    exit_edges_.push_back({static_cast<std::uint32_t>(exits_.size() - 1), static_cast<std::uint8_t>(pockets), false});
}

void PeakByPeak::link(const StateKey& to, int pockets) {
    if (to.step() == 0) {
        exit_to_final(origin_ + to.balance, true, pockets);
        return;
    }
    const bool reset = is_reset(model_, to);
    if (to.peak == peak_) {
        edges_.push_back({add(to), static_cast<std::uint8_t>(pockets), reset});
        return;
    }
    if (to.peak < peak_) throw std::logic_error("a spin lowered the peak");
    exits_.push_back(&waiting_[{to.peak, to.balance, to.ladder_step}]);
    exit_edges_.push_back({static_cast<std::uint32_t>(exits_.size() - 1), static_cast<std::uint8_t>(pockets), reset});
}

// Adds the edges of state `number`.
void PeakByPeak::expand(std::uint32_t number) {
    const StateKey key = table_[number];  // a copy: adding states may move the table
    const StateKind kind = classify(model_, key, origin_);
    kind_.push_back(kind);
    if (kind != StateKind::Betting) {
        exit_to_final(origin_ + key.balance, false, kPockets);
    } else {
        const Successors next = successors(model_, key, model_.plan(static_cast<int>(key.step()), key.ladder()), origin_);
        for (int k = 0; k < next.count; ++k) table_.prefetch(next.next[k].to);
        for (int k = 0; k < next.count; ++k) link(next.next[k].to, next.next[k].pockets);
    }
    first_edge_.push_back(static_cast<std::uint32_t>(edges_.size()));
    first_exit_.push_back(static_cast<std::uint32_t>(exit_edges_.size()));
}

// Finds the peak's states from its entry states; false when there are more than the budget.
bool PeakByPeak::search() {
    for (std::uint32_t number = 0; number < table_.size(); ++number) {
        expand(number);
        if (table_.size() > max_states_) return false;
        every(8);
    }
    return true;
}

}  // namespace odds::by_peak
