// The seeded sessions (see monte_carlo.hpp). The wheel is CPython's
// MT19937 drawing randint(0, 36) as randrange(37) does:
//
//     r = getrandbits(6)          # top 6 bits of one 32-bit word
//     while r >= 37: r = getrandbits(6)
#include "odds_core/monte_carlo.hpp"

#include <algorithm>
#include <cstring>

#include "common/mersenne_twister.hpp"
#include "common/progression.hpp"
#include "common/scheme.hpp"
#include "odds_core/start_up.hpp"

namespace odds {

namespace {

namespace mt = common::mt;
namespace progression = common::progression;
namespace scheme = common::scheme;

constexpr int kBoard = kEarlierResults;
constexpr int kHistory = scheme::kHistoryLength;

// random.Random(seed) drawing randint(0, 36); seeds within 64 bits. A
// session uses a few dozen words, so each block is regenerated only as far
// as it is read (mt::twist_word); the part of the seeding that is the same
// for every seed is done once, and seeds are prepared four at a time.
class Wheel {
public:
    static constexpr int kLanes = kWheelLanes;

    // The 32-bit words of abs(seed), least significant first; returns how many.
    static int key_of(std::int64_t seed, std::uint32_t* key) {
        const std::uint64_t magnitude = seed < 0 ? 0 - static_cast<std::uint64_t>(seed) : static_cast<std::uint64_t>(seed);
        key[0] = static_cast<std::uint32_t>(magnitude);
        key[1] = static_cast<std::uint32_t>(magnitude >> 32);
        return key[1] ? 2 : 1;
    }

    explicit Wheel(std::int64_t seed) {
        std::uint32_t key[2];
        const int length = key_of(seed, key);
        start();
        mt::seed_by_array(key, length, words_);
    }

    // Wheels for seeds first, first + 1, ..., first + lanes - 1 (lanes <= kLanes).
    static void seed_lanes(std::int64_t first, int lanes, Wheel* wheels) {
        std::uint32_t keys[kLanes][2];
        const std::uint32_t* key_of_lane[kLanes];
        std::uint32_t* state_of_lane[kLanes];
        bool same_length = lanes == kLanes;
        const int length = key_of(first, keys[0]);
        for (int l = 0; l < lanes; ++l) {
            same_length = same_length && key_of(first + l, keys[l]) == length;
            key_of_lane[l] = keys[l];
            state_of_lane[l] = wheels[l].words_;
            wheels[l].start();
        }
        if (same_length) {
            mt::seed_by_arrays<kLanes>(key_of_lane, length, state_of_lane);
        } else {
            for (int l = 0; l < lanes; ++l) mt::seed_by_array(keys[l], key_of(first + l, keys[l]), wheels[l].words_);
        }
    }

    Wheel() = default;

    int spin() {
        for (;;) {
            if (next_ == mt::kWords) next_ = 0;
            mt::twist_word(words_, next_);
            const std::uint32_t bits = mt::temper(words_[next_++]) >> 26;
            if (bits < kPockets) return static_cast<int>(bits);
        }
    }

private:
    void start() {
        static const auto words = [] {
            std::array<std::uint32_t, mt::kWords> state{};
            mt::seed_by_word(19650218u, state.data());
            return state;
        }();
        std::memcpy(words_, words.data(), sizeof words_);
        next_ = mt::kWords;
    }

    std::uint32_t words_[mt::kWords];
    int next_ = mt::kWords;
};

// Draws the start-up history and the latest result, and counts their misses as the waiting rule does.
long long draw_start_up_misses(Wheel& wheel) {
    int board[kBoard + 1];
    for (int& r : board) r = wheel.spin();
    const int latest = wheel.spin();
    return start_up_misses(board + kBoard + 1 - kHistory, kHistory, latest);
}

}  // namespace

std::vector<int> wheel_results(std::int64_t seed, std::size_t count) {
    Wheel wheel(seed);
    std::vector<int> results(count);
    for (int& r : results) r = wheel.spin();
    return results;
}

namespace {

SessionEnd play_on(Model& model, Wheel& wheel) {
    const long long start_misses = draw_start_up_misses(wheel);  // drawn whether the session waits or not
    progression::Wait<Numbers> wait(static_cast<double>(model.settings().wait));
    wait.start([&] { return start_misses; });
    const auto& pocket_class = class_of_pocket();
    Spin spin{model.initial(), model.initial(), 1, 0};
    SessionEnd end{Outcome::Tied, 0, 0, 0, 0};
    for (;;) {
        const Plan& plan = model.plan(spin.step, spin.ladder);
        if (!plan.within_limits) break;
        if (!wait.waiting() && model.stops_before_bet(spin.balance, plan)) break;
        const bool placed = !wait.waiting();
        if (placed) {
            ++end.spins;
            end.wagered += plan.total_bet;
        }
        const int r = wheel.spin();
        ++end.rounds;
        wait.count(scheme::in_straights(r));
        if (placed && model.settle(spin, plan, pocket_class[r])) wait.restart();
        if (model.stops_after_spin(spin.balance)) break;
    }
    end.final_balance = spin.balance;
    end.outcome = model.outcome(spin.balance);
    return end;
}

}  // namespace

SessionEnd play_session(Model& model, std::int64_t seed) {
    Wheel wheel(seed);
    return play_on(model, wheel);
}

void SessionTotals::add(const SessionEnd& end) {
    ++sessions;
    ++outcome[static_cast<int>(end.outcome)];
    final_sum += end.final_balance;
    final_square_sum += end.final_balance * end.final_balance;
    spins += static_cast<double>(end.spins);
    rounds += static_cast<double>(end.rounds);
    wagered += end.wagered;
}

void SessionTotals::add(const SessionTotals& other) {
    sessions += other.sessions;
    for (int k = 0; k < 4; ++k) outcome[k] += other.outcome[k];
    final_sum += other.final_sum;
    final_square_sum += other.final_square_sum;
    spins += other.spins;
    rounds += other.rounds;
    wagered += other.wagered;
}

bool play_run(Model& model, std::int64_t first_seed, std::int64_t count, const std::atomic<bool>& stop,
              SessionTotals& totals) {
    Wheel wheels[Wheel::kLanes];
    for (std::int64_t k = 0; k < count; ++k) {
        const int lane = static_cast<int>(k % Wheel::kLanes);
        if (lane == 0) {
            if (stop.load(std::memory_order_relaxed)) return false;
            // the last group may be short: no seed past the run's last is formed
            const int lanes = static_cast<int>(std::min<std::int64_t>(Wheel::kLanes, count - k));
            Wheel::seed_lanes(first_seed + k, lanes, wheels);
        }
        totals.add(play_on(model, wheels[lane]));
    }
    return true;
}

}  // namespace odds
