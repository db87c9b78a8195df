// The final balances the solve has reached, by cents, each with the
// probability that ends there. A peak's exits point at these sums, so an
// entry keeps its place in memory as more are added; a lookup is one hash
// of the cents in an open-addressing index.
//
//     finals = {}                        # cents -> FinalBalance
//     finals.setdefault(cents, FinalBalance())
#pragma once

#include <cstdint>
#include <deque>
#include <utility>
#include <vector>

#include "odds_core/compensated_sum.hpp"
#include "odds_core/mix_hash.hpp"

namespace odds::by_peak {

struct FinalBalance {
    Sum probability;
    bool ended_by_spin = false;  // some spin ends a session here: a state of its own
};

class FinalBalances {
public:
    using Entry = std::pair<std::int64_t, FinalBalance>;  // (cents, final balance)

    // The final balance of `cents`, added when new.
    FinalBalance& operator[](std::int64_t cents) {
        if (2 * (entries_.size() + 1) > slots_.size()) grow();
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t at = hash(cents) & mask;; at = (at + 1) & mask) {
            Slot& slot = slots_[at];
            if (slot.final == nullptr) {
                entries_.emplace_back(cents, FinalBalance{});
                slot = {cents, &entries_.back().second};
                return *slot.final;
            }
            if (slot.cents == cents) return *slot.final;
        }
    }

    // In the order they were first reached.
    std::deque<Entry>::const_iterator begin() const { return entries_.begin(); }
    std::deque<Entry>::const_iterator end() const { return entries_.end(); }
    std::size_t size() const { return entries_.size(); }
    std::size_t bytes() const { return entries_.size() * sizeof(Entry) + slots_.size() * sizeof(Slot); }

private:
    struct Slot {
        std::int64_t cents = 0;
        FinalBalance* final = nullptr;
    };

    static std::uint64_t hash(std::int64_t cents) { return mix_hash(static_cast<std::uint64_t>(cents)); }

    void grow() {
        std::vector<Slot> slots(slots_.empty() ? 64 : 2 * slots_.size());
        const std::size_t mask = slots.size() - 1;
        for (Entry& entry : entries_) {
            std::size_t at = hash(entry.first) & mask;
            while (slots[at].final != nullptr) at = (at + 1) & mask;
            slots[at] = {entry.first, &entry.second};
        }
        slots_.swap(slots);
    }

    std::deque<Entry> entries_;
    std::vector<Slot> slots_;
};

}  // namespace odds::by_peak
