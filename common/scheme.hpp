// The Velmora scheme's fixed tables, in one place for every implementation
// of it: the live session (Python numbers, through the interpreter), the
// exact-odds core and its Monte Carlo (doubles). The rules that move a
// session on are in common/progression.hpp, written once over these tables.
//
//     SPLITS = [(8, 11), (10, 13), (12, 15), (11, 14), (14, 17), (22, 25),
//               (23, 26), (24, 27), (26, 29), (20, 23), (17, 20)]
//     STRAIGHTS = sorted({n for pair in SPLITS for n in pair})      # 16 numbers
//     CORNER_TL_INDICES = [10, 11, 22, 23]    # corner tl covers tl, tl+1, tl+3, tl+4
//     MAX_INDEX = {"straight_up": 0, "split": 1, "street": 2, "corner": 3,
//                  "double_street": 4, "dozen_or_column": 5, "even_chance": 6}
//
//     Step 1: splits                        11 regions at base_unit
//     Step 2: splits + straights            27 regions at base_unit
//     Step 3: splits + straights + corners  31 regions at base_unit * step3_mult
//     gross return per region holding the result: straight 36, split 18, corner 9
//     outcome labels: "Won", "Table Limit", "Lost", "Tied"
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <utility>

namespace common::scheme {

inline constexpr std::array<std::pair<int, int>, 11> kSplits = {{
    {8, 11}, {10, 13}, {12, 15}, {11, 14}, {14, 17}, {22, 25},
    {23, 26}, {24, 27}, {26, 29}, {20, 23}, {17, 20},
}};

inline constexpr std::array<int, 4> kCornerTopLefts = {10, 11, 22, 23};

// The numbers a corner covers, as offsets from its top-left number.
inline constexpr std::array<int, 4> kCornerOffsets = {0, 1, 3, 4};

// Every number that occurs in a split, once, ascending.
inline constexpr auto kStraights = [] {
    std::array<int, 2 * kSplits.size()> all{};
    std::size_t n = 0;
    for (auto [low, high] : kSplits) {
        all[n++] = low;
        all[n++] = high;
    }
    std::sort(all.begin(), all.end());
    std::array<int, 16> unique{};
    std::size_t count = 0;
    for (int number : all) {
        if (count == 0 || unique[count - 1] != number) unique[count++] = number;
    }
    return unique;
}();
static_assert(kStraights.back() == 29 && kStraights.front() == 8, "the splits cover 8 to 29");

// Gross returns (winnings plus the region's own stake).
inline constexpr double kStraightGross = 36.0;
inline constexpr double kSplitGross = 18.0;
inline constexpr double kCornerGross = 9.0;

// The Step-3 ladder starts here and is never lowered below it.
inline constexpr double kLadderStart = 2.0;

inline constexpr int kLastStep = 3;

// The pockets of a single-zero wheel, 0 to 36.
inline constexpr int kPockets = 37;

// Results read from the table at start-up (the 13th latest first), and how
// many the session keeps.
inline constexpr int kHistoryLength = 13;
inline constexpr int kRecentLimit = 1000;

// The kinds of the host's table maximums: each one's value is its index in
// the sequence that Kestrova.max_bets returns.
enum class LimitKind : int {
    StraightUp = 0,
    Split = 1,
    Street = 2,
    Corner = 3,
    DoubleStreet = 4,
    DozenOrColumn = 5,
    EvenChance = 6,
};
inline constexpr std::array<const char*, 7> kLimitKindNames = {
    "straight_up", "split", "street", "corner", "double_street", "dozen_or_column", "even_chance"};
inline constexpr int limit_index(LimitKind kind) { return static_cast<int>(kind); }
inline constexpr const char* limit_name(LimitKind kind) { return kLimitKindNames[limit_index(kind)]; }
static_assert(limit_name(LimitKind::Corner)[0] == 'c' && limit_name(LimitKind::EvenChance)[0] == 'e',
              "each kind's name sits at its index");

// The session's outcome label, decided from the final balance alone. The
// values index the odds core's tallies.
enum class Outcome : int { Won = 0, TableLimit = 1, Lost = 2, Tied = 3 };
inline constexpr std::array<const char*, 4> kOutcomeLabels = {"Won", "Table Limit", "Lost", "Tied"};
inline constexpr const char* outcome_label(Outcome outcome) { return kOutcomeLabels[static_cast<int>(outcome)]; }

// Regions in play at a step: splits; then the straights; then the corners.
inline constexpr std::size_t regions_at(int step) {
    std::size_t regions = kSplits.size();
    if (step >= 2) regions += kStraights.size();
    if (step >= 3) regions += kCornerTopLefts.size();
    return regions;
}

inline constexpr bool in_straights(int number) {
    return std::find(kStraights.begin(), kStraights.end(), number) != kStraights.end();
}

// How many splits, corners hold `number` (0 to 2 each).
inline constexpr int splits_holding(int number) {
    int count = 0;
    for (auto [low, high] : kSplits) count += (number == low || number == high) ? 1 : 0;
    return count;
}
inline constexpr int corners_holding(int number) {
    int count = 0;
    for (int tl : kCornerTopLefts) {
        for (int offset : kCornerOffsets) {
            if (number == tl + offset) {
                ++count;
                break;
            }
        }
    }
    return count;
}

// What the regions in play make of a result: whether a straight-up holds it,
// and how many splits and corners do. Every result with the same hits pays
// the same at every step.
struct Hits {
    bool straight = false;
    int splits = 0;
    int corners = 0;
    constexpr bool operator==(const Hits&) const = default;
};

inline constexpr Hits hits_of(long long number) {
    if (number < 0 || number >= kPockets) return {};
    const int n = static_cast<int>(number);
    return {in_straights(n), splits_holding(n), corners_holding(n)};
}

}  // namespace common::scheme
