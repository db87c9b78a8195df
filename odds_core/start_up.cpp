// The start-up's misses (see start_up.hpp).
#include "odds_core/start_up.hpp"

#include <array>
#include <cmath>
#include <map>

#include "common/progression.hpp"
#include "common/scheme.hpp"

namespace odds {

namespace progression = common::progression;
namespace scheme = common::scheme;

long long start_up_misses(const int* history, long long size, int latest) {
    const bool joins = progression::latest_joins_history(size, [&] { return latest != history[size - 1]; });
    const long long length = size + (joins ? 1 : 0);
    return progression::tail_misses(length, [&](long long k) {
        const int result = joins ? (k == 0 ? latest : history[size - k]) : history[size - 1 - k];
        return scheme::in_straights(result);
    });
}

namespace {

// Pockets that stand for every hit and every miss: whether a result is one
// of the scheme's numbers, and whether it repeats the newest, is all the
// rules ask of it.
int pocket_not_in_straights(int other_than) {
    for (int pocket = 0; pocket < scheme::kPockets; ++pocket)
        if (!scheme::in_straights(pocket) && pocket != other_than) return pocket;
    return -1;
}

}  // namespace

// The history's newest results decide its misses: k misses, then a hit (or
// all of them missing); older results do not count. The latest result is
// the newest again (1 pocket in 37), another hit, or another miss.
std::vector<std::pair<long long, double>> start_up_misses_distribution() {
    constexpr int size = scheme::kHistoryLength;
    constexpr double pockets = scheme::kPockets;
    const double hits = static_cast<double>(scheme::kStraights.size());
    const double miss_share = (pockets - hits) / pockets, hit_share = 1.0 - miss_share;
    const int hit = scheme::kStraights[0], other_hit = scheme::kStraights[1];
    const int miss = pocket_not_in_straights(-1), other_miss = pocket_not_in_straights(miss);
    std::map<long long, double> out;
    for (int k = 0; k <= size; ++k) {
        std::array<int, size> history;
        history.fill(hit);
        for (int j = 0; j < k; ++j) history[size - 1 - j] = miss;
        const double share = std::pow(miss_share, k) * (k < size ? hit_share : 1.0);
        const bool newest_hits = k == 0;
        const std::array<std::pair<int, double>, 3> latest{{
            {history[size - 1], 1.0},
            {newest_hits ? other_hit : hit, hits - (newest_hits ? 1 : 0)},
            {newest_hits ? miss : other_miss, pockets - hits - (newest_hits ? 0 : 1)},
        }};
        for (auto [pocket, count] : latest)
            out[start_up_misses(history.data(), size, pocket)] += share * count / pockets;
    }
    return {out.begin(), out.end()};
}

}  // namespace odds
