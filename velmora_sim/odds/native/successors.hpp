// The states one spin leads to from a betting state, results that lead to
// the same state merged: what both exact solvers search.
//
//     for each result class c:
//         settle the spin on cents; if the session stops after it, the
//         successor is (final balance, step 0), else (balance, peak, step, ladder)
//     merge equal successors, adding their pockets
#pragma once

#include <array>
#include <cstdint>

#include "velmora_sim/odds/native/scheme_model.hpp"
#include "velmora_sim/odds/native/state_table.hpp"

namespace odds {

struct Successor {
    StateKey to;
    int pockets;  // how many of the 37 results lead there
};

struct Successors {
    int count = 0;
    std::array<Successor, kClasses> next{};
};

// `key` must be a state that bets: its plan within the limits and no stop
// before the bet. Balances in the keys are cents from `origin`.
Successors successors(Model& model, const StateKey& key, const Plan& plan, std::int64_t origin);

}  // namespace odds
