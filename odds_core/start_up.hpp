// The misses in a row that the wait counts when a session starts: the
// start-up history read from the table (oldest first), then the latest
// result, which joins it unless it is the round already read as the newest
// (common/progression.hpp's rules).
//
//     misses = start_up_misses(history, size, latest)
//     start_up_misses_distribution() -> [(misses, probability)]   # over random results
#pragma once

#include <utility>
#include <vector>

namespace odds {

long long start_up_misses(const int* history, long long size, int latest);

// Over random results: kHistoryLength of them, then the latest; fewest misses first.
std::vector<std::pair<long long, double>> start_up_misses_distribution();

}  // namespace odds
