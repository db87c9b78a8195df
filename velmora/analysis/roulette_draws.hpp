// Spin results drawn exactly as `random.randint(0, 36)` draws them.
//
// randint(0, 36) is randrange(0, 37), which is _randbelow_with_getrandbits(37):
//
//     k = 6                      # (37).bit_length()
//     r = getrandbits(6)         # top 6 bits of one tempered 32-bit word
//     while r >= 37:
//         r = getrandbits(6)
//     return r
//
// so every spin consumes one or more words of the generator. Instead of
// tempering one word per spin, a whole block is prepared at once: every word
// of the block is tempered and the accepted values are packed together with
// the position of the word that produced them. The generator's position is
// therefore always known exactly: just after the word of the last value taken
// (the rejected words that follow it are not used until the next spin asks).
#pragma once

#include <cstdint>

#include "common/mersenne_twister.hpp"

namespace velmora::analysis {

namespace mt = common::mt;

class RouletteDraws {
public:
    // The generator state as Python keeps it: the words and the next position.
    void load(const std::uint32_t* words, int next_word) {
        for (int k = 0; k < mt::kWords; ++k) mt_[k] = words[k];
        block_start_ = next_word;
        count_ = 0;
        cursor_ = 0;
    }

    // The state after the values taken so far, in Python's form.
    const std::uint32_t* words() const { return mt_; }
    int next_word() const { return cursor_ > 0 ? position_[cursor_ - 1] + 1 : block_start_; }

    bool empty() const { return cursor_ == count_; }

    // The next value, 0 to 36; only when !empty().
    int take() { return value_[cursor_++]; }

    // Prepares the values of the words not yet used; regenerates the block
    // first when it is used up. Only when empty().
    void refill() {
        int start = next_word();
        do {
            if (start >= mt::kWords) {
                mt::twist(mt_);
                start = 0;
            }
            std::uint8_t top[mt::kWords];
            for (int k = start; k < mt::kWords; ++k) top[k] = static_cast<std::uint8_t>(mt::temper(mt_[k]) >> 26);
            int count = 0;
            for (int k = start; k < mt::kWords; ++k) {
                value_[count] = top[k];
                position_[count] = static_cast<std::uint16_t>(k);
                count += top[k] < 37;
            }
            block_start_ = start;
            count_ = count;
            cursor_ = 0;
            start = mt::kWords;  // a block without one accepted value: on to the next
        } while (count_ == 0);
    }

private:
    std::uint32_t mt_[mt::kWords] = {};
    std::uint8_t value_[mt::kWords] = {};
    std::uint16_t position_[mt::kWords] = {};
    int block_start_ = mt::kWords;  // first word of the prepared values
    int count_ = 0;
    int cursor_ = 0;
};

}  // namespace velmora::analysis
