// The Mersenne Twister MT19937 as CPython's `random` module runs it.
//
// The generator state is the one `random.getstate()` exposes: 624 words and
// the position of the next word to hand out. When every word of the current
// block has been used, the whole block is regenerated at once ("twist");
// each word is then tempered on its way out. Plain C++, no interpreter: the
// benchmark floor builds it on its own.
#pragma once

#include <cstdint>

namespace common::mt {

inline constexpr int kWords = 624;
inline constexpr int kShift = 397;

// Regenerates the block in place (genrand_uint32's refill in _randommodule.c).
// Word k of the next block, in place; calling it for k = 0, 1, ..., 623 in
// that order is the whole twist, so a block can be regenerated only as far
// as it is used.
inline void twist_word(std::uint32_t* mt, int k) {
    constexpr std::uint32_t kMatrixA = 0x9908b0dfu;
    constexpr std::uint32_t kUpper = 0x80000000u;
    constexpr std::uint32_t kLower = 0x7fffffffu;
    const int next = k + 1 < kWords ? k + 1 : 0;
    const int far = k + kShift < kWords ? k + kShift : k + kShift - kWords;
    const std::uint32_t y = (mt[k] & kUpper) | (mt[next] & kLower);
    mt[k] = mt[far] ^ (y >> 1) ^ ((0u - (y & 1u)) & kMatrixA);
}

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

}  // namespace common::mt

namespace common::mt {

// random.seed(n) for an integer n: init_by_array over the 32-bit words of
// abs(n), least significant first ([0] for 0). After it the next word to
// hand out is the first of a fresh block (position kWords).
// init_genrand(s): the state that init_by_array starts from (s = 19650218).
inline void seed_by_word(std::uint32_t seed, std::uint32_t* state) {
    state[0] = seed;
    for (int i = 1; i < kWords; ++i)
        state[i] = 1812433253u * (state[i - 1] ^ (state[i - 1] >> 30)) + static_cast<std::uint32_t>(i);
}

// init_by_array for `Lanes` generators at once, keys of one length: the
// lanes' chains of dependent multiplications overlap in the processor.
// Every state must hold seed_by_word(19650218) on entry.
template <int Lanes>
inline void seed_by_arrays(const std::uint32_t* const* keys, int key_length, std::uint32_t* const* states) {
    int i = 1, j = 0;
    for (int k = kWords > key_length ? kWords : key_length; k; --k) {
        for (int l = 0; l < Lanes; ++l) {
            std::uint32_t* state = states[l];
            state[i] = (state[i] ^ ((state[i - 1] ^ (state[i - 1] >> 30)) * 1664525u)) + keys[l][j] +
                       static_cast<std::uint32_t>(j);
        }
        ++i;
        ++j;
        if (i >= kWords) {
            for (int l = 0; l < Lanes; ++l) states[l][0] = states[l][kWords - 1];
            i = 1;
        }
        if (j >= key_length) j = 0;
    }
    for (int k = kWords - 1; k; --k) {
        for (int l = 0; l < Lanes; ++l) {
            std::uint32_t* state = states[l];
            state[i] = (state[i] ^ ((state[i - 1] ^ (state[i - 1] >> 30)) * 1566083941u)) - static_cast<std::uint32_t>(i);
        }
        if (++i >= kWords) {
            for (int l = 0; l < Lanes; ++l) states[l][0] = states[l][kWords - 1];
            i = 1;
        }
    }
    for (int l = 0; l < Lanes; ++l) states[l][0] = 0x80000000u;
}

// `state` must hold seed_by_word(19650218) on entry.
inline void seed_by_array(const std::uint32_t* key, int key_length, std::uint32_t* state) {
    seed_by_arrays<1>(&key, key_length, &state);
}

}  // namespace common::mt
