// Seeded sessions on several threads, with the same totals as on one.
//
// The run is cut into blocks of kBlockSessions sessions, numbered from its
// first seed. Each block is totalled from zero in session order, and the
// blocks' totals are added in block order, whichever thread played them and
// whenever it finished: floating-point addition is not associative, and this
// order alone does not depend on the number of threads.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

#include "odds_core/monte_carlo.hpp"

namespace odds {

inline constexpr std::int64_t kBlockSessions = 1024;
static_assert(kBlockSessions % kWheelLanes == 0, "a block starts where the wheel's lanes start");

// How often the calling thread looks up from waiting on the workers.
inline constexpr std::chrono::milliseconds kPollInterval{50};

// Called on the calling thread at least every kPollInterval while sessions
// play, with the number finished in order so far; true stops the run.
// Whatever it throws stops the workers and is thrown again once they have
// ended.
using SessionPoll = std::function<bool(std::int64_t done)>;

// The sessions of seeds first_seed, ..., first_seed + count - 1 on `threads`
// threads, added to `so_far` (the totals of the sessions before first_seed,
// so that a run continued in several calls adds up as one call). A stopped run
// holds the blocks finished in order from the first: sessions 1..n, for the n
// its totals count. A worker's exception is thrown here, after all have ended.
SessionTotals play_sessions(const Settings& settings, std::int64_t first_seed, std::int64_t count, int threads,
                            const SessionPoll& poll, const SessionTotals& so_far = {});

}  // namespace odds
