// The floor: the simulated sessions as a bare C++ loop, with the module's
// Mersenne Twister and block-prepared draws and the spin arithmetic on
// doubles, no interpreter at all.
//
//     floor SEED BASE_UNIT INITIAL_BALANCE GOAL MAX_LOSS SESSIONS REPEATS
//
// Seeds the generator as Python's random.seed(SEED) does (SEED < 2^32), plays
// SESSIONS sessions REPEATS times from that seed and prints one line:
// spins and sessions won of one repeat, then the nanoseconds of each repeat.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstdint>

#include "common/exact_round.hpp"
#include "velmora/analysis/roulette_draws.hpp"

using velmora::analysis::RouletteDraws;
namespace mt = common::mt;

namespace {

// random.seed(n) for 0 <= n < 2^32: init_by_array with the single key n.
void python_seed(std::uint32_t seed, std::uint32_t* state) {
    state[0] = 19650218u;
    for (int i = 1; i < mt::kWords; ++i)
        state[i] = 1812433253u * (state[i - 1] ^ (state[i - 1] >> 30)) + static_cast<std::uint32_t>(i);
    int i = 1;
    for (int k = mt::kWords; k; --k) {
        state[i] = (state[i] ^ ((state[i - 1] ^ (state[i - 1] >> 30)) * 1664525u)) + seed;
        if (++i >= mt::kWords) {
            state[0] = state[mt::kWords - 1];
            i = 1;
        }
    }
    for (int k = mt::kWords - 1; k; --k) {
        state[i] = (state[i] ^ ((state[i - 1] ^ (state[i - 1] >> 30)) * 1566083941u)) - static_cast<std::uint32_t>(i);
        if (++i >= mt::kWords) {
            state[0] = state[mt::kWords - 1];
            i = 1;
        }
    }
    state[0] = 0x80000000u;
}

double round2(double x) {
    double out;
    if (common::round2_fast(x, out)) return out;
    char text[400];
    std::snprintf(text, sizeof text, "%.2f", x);  // glibc: exact, halves to even
    return std::strtod(text, nullptr);
}

int draw(RouletteDraws& draws) {
    if (draws.empty()) draws.refill();
    return draws.take();
}

struct Fibonacci {
    double value[128] = {1, 1};
    Fibonacci() {
        for (int k = 2; k < 128; ++k) value[k] = value[k - 1] + value[k - 2];
    }
};

bool session(RouletteDraws& draws, double unit, double initial, double goal, double loss, long& spins) {
    static const Fibonacci fibonacci;
    const double* fib = fibonacci.value;
    double balance = initial;
    int i = 0;
    while (balance >= (initial - loss) + (13 * unit) * fib[i] && balance < initial + goal) {
        const double bet = (fib[i] * unit) * 13;
        const int result = draw(draws);
        ++spins;
        balance = balance - bet;
        if (result >= 1 && result <= 13) {
            balance = balance + round2((36 * fib[i]) * unit);
            i = 0;
        } else {
            ++i;
        }
    }
    return balance >= initial + goal;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 8) {
        std::fprintf(stderr, "usage: floor SEED BASE_UNIT INITIAL_BALANCE GOAL MAX_LOSS SESSIONS REPEATS\n");
        return 2;
    }
    const auto seed = static_cast<std::uint32_t>(std::strtoul(argv[1], nullptr, 10));
    const double unit = std::strtod(argv[2], nullptr), initial = std::strtod(argv[3], nullptr);
    const double goal = std::strtod(argv[4], nullptr), loss = std::strtod(argv[5], nullptr);
    const int sessions = std::atoi(argv[6]), repeats = std::atoi(argv[7]);

    std::uint32_t state[mt::kWords];
    python_seed(seed, state);
    long spins = 0;
    int won = 0;
    long long nanoseconds[64];
    for (int r = 0; r < repeats && r < 64; ++r) {
        RouletteDraws draws;
        draws.load(state, mt::kWords);
        spins = 0;
        won = 0;
        const auto start = std::chrono::steady_clock::now();
        for (int s = 0; s < sessions; ++s) won += session(draws, unit, initial, goal, loss, spins);
        const auto stop = std::chrono::steady_clock::now();
        nanoseconds[r] = std::chrono::duration_cast<std::chrono::nanoseconds>(stop - start).count();
    }
    std::printf("%ld %d", spins, won);
    for (int r = 0; r < repeats && r < 64; ++r) std::printf(" %lld", nanoseconds[r]);
    std::printf("\n");
    return 0;
}
