// The hash of the solver's open-addressing indexes: splitmix64's finaliser,
// which spreads keys that differ in a few low bits (cents, ladder indices)
// over the whole word, so that the low bits used as a slot are well mixed.
#pragma once

#include <cstdint>

namespace odds {

inline std::uint64_t mix_hash(std::uint64_t x) {
    x ^= x >> 30;
    x *= 0xbf58476d1ce4e5b9ull;
    x ^= x >> 27;
    x *= 0x94d049bb133111ebull;
    return x ^ (x >> 31);
}

}  // namespace odds
