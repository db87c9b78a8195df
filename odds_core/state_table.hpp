// States of the scheme, numbered in the order they are found, with an
// open-addressing index from state to number; emptied and filled again.
//
//     numbers = {}                    # state -> number
//     def find_or_add(state):
//         if state not in numbers: numbers[state] = len(numbers)
//         return numbers[state]
//
// A state is (balance, peak, step, ladder). Balances and peaks are always
// results of round(x, 2), which are the doubles nearest to n / 100 for an
// integer n; n / 100.0 is that same double (one correctly rounded division),
// so a balance is kept as its whole number of cents n without loss. Step 0
// marks a session over after its last spin; its peak and ladder are 0.
#pragma once

#include <climits>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <vector>

#include "common/builtins.hpp"
#include "odds_core/mix_hash.hpp"

namespace odds {

// Balances and peaks are kept as cents from the starting balance, the
// ladder index and the step share one word: 16 bytes a slot with its number.
struct StateKey {
    std::int32_t balance;  // cents from the initial balance
    std::int32_t peak;     // cents from the initial balance
    std::uint32_t ladder_step;  // ladder index * 4 + step

    bool operator==(const StateKey&) const = default;
    std::uint32_t step() const { return ladder_step & 3u; }
    std::uint32_t ladder() const { return ladder_step >> 2; }
};

inline std::uint32_t ladder_and_step(std::uint32_t ladder, std::uint32_t step) {
    if (ladder >= (1u << 30)) throw std::range_error("too many ladder values");
    return ladder << 2 | step;
}

// Cents of a balance that round(x, 2) produced; refuses anything else.
inline std::int64_t to_cents(double balance) {
    if (!(std::fabs(balance) < 1e13)) throw std::range_error("balance beyond the exact cent range");
    const auto cents = static_cast<std::int64_t>(std::llround(balance * 100.0));
    if (static_cast<double>(cents) / 100.0 != balance) throw std::logic_error("balance off the cent grid");
    return cents;
}

// Cents from `origin`, when they fit the key.
inline std::int32_t offset(std::int64_t cents, std::int64_t origin) {
    const std::int64_t from = cents - origin;
    if (from < INT32_MIN || from > INT32_MAX) throw std::range_error("balances too far apart for the state keys");
    return static_cast<std::int32_t>(from);
}

inline double from_cents(std::int64_t cents) { return static_cast<double>(cents) / 100.0; }

class StateTable {
public:
    static constexpr std::uint32_t kEmpty = 0xffffffffu;

    const StateKey& operator[](std::uint32_t number) const { return keys_[number]; }
    std::size_t capacity_bytes() const { return keys_.capacity() * sizeof(StateKey) + slots_.size() * sizeof(Slot); }
    std::size_t size() const { return keys_.size(); }

    // Starts loading the slot where a lookup of `key` begins: the few
    // lookups of one state's successors then wait for memory together.
    void prefetch(const StateKey& key) const {
        if (!slots_.empty()) common::prefetch(&slots_[hash(key) & (slots_.size() - 1)]);
    }

    // The number of `key`, adding it when new; `added` tells which.
    std::uint32_t find_or_add(const StateKey& key, bool& added) {
        if (2 * (keys_.size() + 1) > slots_.size()) grow();
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t at = hash(key) & mask;; at = (at + 1) & mask) {
            Slot& slot = slots_[at];
            if (slot.number == kEmpty) {
                slot = {key, static_cast<std::uint32_t>(keys_.size())};
                keys_.push_back(key);
                added = true;
                return slot.number;
            }
            if (slot.key == key) {
                added = false;
                return slot.number;
            }
        }
    }

    // Forgets every state and keeps the memory for the next ones. Each key
    // is emptied from its slot in the reverse of the order it was added: the
    // slots a key's lookup passed were taken by keys added before it, still
    // in place, so the lookup finds it. Costs the states held, not the slots.
    void clear() {
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t number = keys_.size(); number-- > 0;) {
            std::size_t at = hash(keys_[number]) & mask;
            while (slots_[at].number != number) at = (at + 1) & mask;
            slots_[at].number = kEmpty;
        }
        keys_.clear();
    }

    // Bytes held per state (keys and index), for the memory budget.
    struct Slot {
        StateKey key;
        std::uint32_t number = kEmpty;
    };
    // Keys, and slots at most half full (twice that while growing).
    static constexpr std::size_t kBytesPerState = sizeof(StateKey) + 2 * sizeof(Slot);

private:
    static std::uint64_t hash(const StateKey& key) {
        const std::uint64_t money = static_cast<std::uint32_t>(key.balance) | std::uint64_t{static_cast<std::uint32_t>(key.peak)} << 32;
        return mix_hash(money ^ mix_hash(key.ladder_step));
    }

    void grow() {
        std::vector<Slot> slots(slots_.empty() ? 1024 : 2 * slots_.size());
        const std::size_t mask = slots.size() - 1;
        for (std::uint32_t number = 0; number < keys_.size(); ++number) {
            std::size_t at = hash(keys_[number]) & mask;
            while (slots[at].number != kEmpty) at = (at + 1) & mask;
            slots[at] = {keys_[number], number};
        }
        slots_.swap(slots);
    }

    std::vector<StateKey> keys_;
    std::vector<Slot> slots_;
};

}  // namespace odds
