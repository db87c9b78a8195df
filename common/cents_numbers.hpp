// The progression's number policy for whole cents (common/progression.hpp),
// for settling a spin whose amounts are all round(x, 2) results.
//
// A balance, a stake and a credit are each the double nearest to n / 100
// for an integer n. Their double sum or difference is off the exact
// (n1 +- n2) / 100 by at most 1.5 units in the last place of the larger
// amount, which stays below half a cent while amounts stay below 2**43
// (the simulator refuses larger ones), so round(x, 2) gives back the double
// of n1 +- n2 exactly. Comparing two such doubles compares their cents. On
// cents the same rules therefore take the same decisions and give the same
// balances as on doubles, with integer arithmetic only.
#pragma once

#include <cstdint>

namespace common {

struct CentsNumbers {
    using Number = std::int64_t;
    static std::int64_t add(std::int64_t a, std::int64_t b) { return a + b; }
    static std::int64_t sub(std::int64_t a, std::int64_t b) { return a - b; }
    static std::int64_t round2(std::int64_t cents) { return cents; }
    static bool gt(std::int64_t a, std::int64_t b) { return a > b; }
    static bool ge(std::int64_t a, std::int64_t b) { return a >= b; }
};

}  // namespace common
