// What a state does before its spin, the states one spin leads to from a
// betting state (results that lead to the same state merged), and which
// moves reset the progression: what both exact solvers search.
//
//     kind: a session over after a spin has ended; else it stops at the
//         table limit when the plan is beyond it, stops before the bet when
//         the pre-bet tests say so, and otherwise bets
//     for each result class c:
//         settle the spin on cents; if the session stops after it, the
//         successor is (final balance, step 0), else (balance, peak, step, ladder)
//     merge equal successors, adding their pockets
#pragma once

#include <array>
#include <cstdint>

#include "odds_core/scheme_model.hpp"
#include "odds_core/state_table.hpp"

namespace odds {

enum class StateKind : std::uint8_t { Betting, StopsAtLimit, StopsBeforeBet, Ended };

// Balances in the keys are cents from `origin`.
StateKind classify(Model& model, const StateKey& key, std::int64_t origin);

// Whether a move to `to` counts as a reset: a move to Step 1 whose plan the
// table's limits take. After a reset a session that waits for misses waits again.
bool is_reset(Model& model, const StateKey& to);

struct Successor {
    StateKey to;
    int pockets;  // how many of the 37 results lead there
};

struct Successors {
    int count = 0;
    std::array<Successor, kClasses> next{};
};

// `key` must be a betting state, and `plan` its step's and ladder's.
Successors successors(Model& model, const StateKey& key, const Plan& plan, std::int64_t origin);

}  // namespace odds
