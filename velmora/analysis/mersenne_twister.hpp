// The Mersenne Twister MT19937 as CPython's `random` module runs it.
//
// The generator state is the one `random.getstate()` exposes: 624 words and
// the position of the next word to hand out. When every word of the current
// block has been used, the whole block is regenerated at once ("twist");
// each word is then tempered on its way out. Plain C++, no interpreter: the
// benchmark floor builds it on its own.
#pragma once

#include <cstdint>

namespace velmora::analysis::mt {

inline constexpr int kWords = 624;
inline constexpr int kShift = 397;

// Regenerates the block in place (genrand_uint32's refill in _randommodule.c).
inline void twist(std::uint32_t* mt) {
    constexpr std::uint32_t kMatrixA = 0x9908b0dfu;
    constexpr std::uint32_t kUpper = 0x80000000u;
    constexpr std::uint32_t kLower = 0x7fffffffu;
    auto mix = [](std::uint32_t from, std::uint32_t upper_word, std::uint32_t lower_word) {
        std::uint32_t y = (upper_word & kUpper) | (lower_word & kLower);
        return from ^ (y >> 1) ^ ((0u - (y & 1u)) & kMatrixA);
    };
    int k = 0;
    for (; k < kWords - kShift; ++k) mt[k] = mix(mt[k + kShift], mt[k], mt[k + 1]);
    for (; k < kWords - 1; ++k) mt[k] = mix(mt[k + kShift - kWords], mt[k], mt[k + 1]);
    mt[kWords - 1] = mix(mt[kShift - 1], mt[kWords - 1], mt[0]);
}

inline std::uint32_t temper(std::uint32_t y) {
    y ^= y >> 11;
    y ^= (y << 7) & 0x9d2c5680u;
    y ^= (y << 15) & 0xefc60000u;
    y ^= y >> 18;
    return y;
}

}  // namespace velmora::analysis::mt
