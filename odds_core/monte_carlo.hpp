// Sessions of the Velmora scheme on the simulated table's wheel, natively.
//
//     wheel = random.Random(seed)
//     board = [wheel.randint(0, 36) for _ in range(EARLIER_RESULTS)]   # 20 earlier results
//     recent = (board + [wheel.randint(0, 36)])[-13:]      # the start-up history
//     latest = wheel.randint(0, 36)                        # the start-up result
//     if latest != recent[-1]: recent.append(latest)
//     then every pass of the spin loop plays one round: one more result
//
// With whole-cent stakes that the chips form, no wait for a light table and
// rounds that the placement finishes in time, the simulated table plays its
// rounds exactly like this, so a seed gives the session that `velmora-play
// --seed` plays. The spin arithmetic is the exact solver's (scheme_model).
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

#include "odds_core/scheme_model.hpp"

namespace odds {

// The results the simulated table's board shows before a session arrives:
// the wheel's first draws, of which the session reads the newest
// kHistoryLength (exported as EARLIER_RESULTS for the simulated wheel).
inline constexpr int kEarlierResults = 20;
static_assert(kEarlierResults + 1 >= common::scheme::kHistoryLength, "the board holds the history the session reads");

struct SessionEnd {
    Outcome outcome;
    double final_balance;
    std::int64_t spins;   // spins with a bet
    std::int64_t rounds;  // results read, waiting included
    double wagered;
};

SessionEnd play_session(Model& model, std::int64_t seed);

// The first `count` results of the wheel seeded with `seed`.
std::vector<int> wheel_results(std::int64_t seed, std::size_t count);

// Seeds are prepared this many at a time (a run of sessions is cut into
// whole groups of them, but the last).
inline constexpr int kWheelLanes = 4;

struct SessionTotals {
    std::int64_t sessions = 0;
    std::array<std::int64_t, 4> outcome{};
    double final_sum = 0, final_square_sum = 0, spins = 0, rounds = 0, wagered = 0;

    void add(const SessionEnd& end);
    void add(const SessionTotals& other);
};

// Plays the sessions of seeds first_seed, ..., first_seed + count - 1 in
// order, adding each to `totals`; the seeds must not pass the largest 64-bit
// integer. Returns false, with part of them added, when `stop` was set.
bool play_run(Model& model, std::int64_t first_seed, std::int64_t count, const std::atomic<bool>& stop,
              SessionTotals& totals);

}  // namespace odds
