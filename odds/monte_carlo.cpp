// The seeded sessions (see monte_carlo.hpp). The wheel is CPython's
// MT19937 drawing randint(0, 36) as randrange(37) does:
//
//     r = getrandbits(6)          # top 6 bits of one 32-bit word
//     while r >= 37: r = getrandbits(6)
#include "odds/monte_carlo.hpp"

#include <cstring>

#include "common/mersenne_twister.hpp"
#include "common/scheme.hpp"

namespace odds {

namespace {

namespace mt = common::mt;

constexpr int kBoard = 20;    // the wheel's earlier results
constexpr int kHistory = 13;  // results the session reads at start-up

// random.Random(seed) drawing randint(0, 36); seeds within 64 bits. A
// session uses a few dozen words, so each block is regenerated only as far
// as it is read (mt::twist_word), and the part of the seeding that is the
// same for every seed is done once.
class Wheel {
public:
    explicit Wheel(std::int64_t seed) {
        static const auto start = [] {
            std::array<std::uint32_t, mt::kWords> words{};
            mt::seed_by_word(19650218u, words.data());
            return words;
        }();
        std::memcpy(words_, start.data(), sizeof words_);
        const std::uint64_t magnitude = seed < 0 ? 0 - static_cast<std::uint64_t>(seed) : static_cast<std::uint64_t>(seed);
        std::uint32_t key[2] = {static_cast<std::uint32_t>(magnitude), static_cast<std::uint32_t>(magnitude >> 32)};
        mt::seed_by_array(key, key[1] ? 2 : 1, words_);
    }

    int spin() {
        for (;;) {
            if (next_ == mt::kWords) next_ = 0;
            mt::twist_word(words_, next_);
            const std::uint32_t bits = mt::temper(words_[next_++]) >> 26;
            if (bits < kPockets) return static_cast<int>(bits);
        }
    }

private:
    std::uint32_t words_[mt::kWords];
    int next_ = mt::kWords;
};

// The misses at the end of the start-up history, as the waiting rule counts them.
int tail_misses(Wheel& wheel) {
    int board[kBoard + 1];
    for (int& r : board) r = wheel.spin();
    int recent[kHistory + 1];
    std::memcpy(recent, board + kBoard + 1 - kHistory, sizeof(int) * kHistory);
    int length = kHistory;
    const int latest = wheel.spin();
    if (latest != recent[length - 1]) recent[length++] = latest;
    int misses = 0;
    while (misses < length && !common::scheme::in_straights(recent[length - 1 - misses])) ++misses;
    return misses;
}

}  // namespace

std::vector<int> wheel_results(std::int64_t seed, std::size_t count) {
    Wheel wheel(seed);
    std::vector<int> results(count);
    for (int& r : results) r = wheel.spin();
    return results;
}

SessionEnd play_session(Model& model, std::int64_t seed) {
    Wheel wheel(seed);
    const int wait = model.settings().wait;
    const int start_misses = tail_misses(wheel);
    bool waiting = wait > 0;
    int misses = 0;
    if (waiting) {
        misses = start_misses;
        if (misses >= wait) waiting = false, misses = 0;
    }
    const auto& pocket_class = class_of_pocket();
    Spin spin{model.initial(), model.initial(), 1, 0};
    SessionEnd end{Outcome::Tied, 0, 0, 0, 0};
    for (;;) {
        const Plan& plan = model.plan(spin.step, spin.ladder);
        if (!plan.within_limits) break;
        if (!waiting && model.stops_before_bet(spin.balance, plan)) break;
        const bool placed = !waiting;
        if (placed) {
            ++end.spins;
            end.wagered += plan.total_bet;
        }
        const int r = wheel.spin();
        ++end.rounds;
        if (waiting) {
            misses = common::scheme::in_straights(r) ? 0 : misses + 1;
            if (misses >= wait) waiting = false, misses = 0;
        }
        if (placed && model.settle(spin, plan, pocket_class[r]) && wait > 0) {
            waiting = true;
            misses = 0;
        }
        if (model.stops_after_spin(spin.balance)) break;
    }
    end.final_balance = spin.balance;
    end.outcome = model.outcome(spin.balance);
    return end;
}

SessionTotals play_sessions(const Settings& settings, std::int64_t first_seed, long count,
                            const std::function<void()>& poll) {
    Model model(settings);
    SessionTotals totals;
    for (long k = 0; k < count; ++k) {
        if ((k & 0x3fff) == 0) poll();
        const SessionEnd end = play_session(model, first_seed + k);
        ++totals.sessions;
        ++totals.outcome[static_cast<int>(end.outcome)];
        totals.final_sum += end.final_balance;
        totals.final_square_sum += end.final_balance * end.final_balance;
        totals.spins += static_cast<double>(end.spins);
        totals.rounds += static_cast<double>(end.rounds);
        totals.wagered += end.wagered;
    }
    return totals;
}

}  // namespace odds
