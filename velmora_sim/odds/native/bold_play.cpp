// Bold play's exact odds on the cent grid (see bold_play.hpp).
#include "velmora_sim/odds/native/bold_play.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace odds {

namespace {

constexpr double kWin = 18.0 / 37.0;
constexpr double kLoss = 19.0 / 37.0;

// formable[a]: the chips form a cents exactly (any number of each chip).
std::vector<bool> formable_amounts(const std::vector<std::int64_t>& chips, std::int64_t largest) {
    std::vector<bool> formable(static_cast<std::size_t>(largest) + 1, false);
    formable[0] = true;
    for (std::int64_t a = 1; a <= largest; ++a)
        for (std::int64_t chip : chips)
            if (chip <= a && formable[a - chip]) {
                formable[a] = true;
                break;
            }
    return formable;
}

}  // namespace

BoldPlayResult solve_bold_play(const BoldPlaySettings& s, std::size_t max_grid, double tolerance,
                               const std::function<void()>& poll) {
    BoldPlayResult result;
    const std::int64_t floor = s.initial - s.max_loss, target = s.initial + s.goal;
    if (s.goal <= 0) return result.solved = true, result.won = 1, result.expected_final = double(s.initial), result;
    const std::int64_t span = target - floor;
    if (span <= 0 || static_cast<std::size_t>(span) > max_grid || s.chips.empty()) return result;
    const std::int64_t largest = std::min(span, std::max<std::int64_t>(s.even_chance_max, 0));
    const std::vector<bool> formable = formable_amounts(s.chips, largest + *std::max_element(s.chips.begin(), s.chips.end()));
    // at_least[need]: the smallest amount at or above `need` that the chips form,
    // or "none" when that is more than any stake may be: the stake is then the
    // largest the limits allow (far from the goal, one bet cannot reach it).
    constexpr std::int64_t kNone = std::numeric_limits<std::int64_t>::max();
    std::vector<std::int64_t> at_most(largest + 1), at_least(span + 1, kNone);
    for (std::int64_t a = 0; a <= largest; ++a) at_most[a] = formable[a] ? a : at_most[a - 1];
    std::int64_t next = kNone;  // smallest formable at or above a
    for (std::int64_t a = static_cast<std::int64_t>(formable.size()) - 1; a >= 0; --a) {
        if (formable[a]) next = a;
        if (a <= span) at_least[a] = next;
    }
    // Only balances floor + k * g are reachable, g the chips' common step.
    std::int64_t g = 0;
    for (std::int64_t chip : s.chips) g = std::gcd(g, chip);
    const std::int64_t below = (s.initial - floor) / g, above = (target - s.initial + g - 1) / g;
    const std::int64_t first = s.initial - below * g, cells = below + above;
    std::vector<std::int64_t> stake(cells);
    for (std::int64_t k = 0; k < cells; ++k) {
        const std::int64_t balance = first + k * g;
        const std::int64_t room = std::min(balance - floor, largest);
        stake[k] = std::min(at_most[room], at_least[target - balance]);
    }
    // won[k], final[k]: from balance first + k * g; the sweep alternates direction.
    std::vector<double> won(cells, 0.0), final(cells);
    for (std::int64_t k = 0; k < cells; ++k) final[k] = double(first + k * g);
    auto value = [&](std::vector<double>& v, std::int64_t balance, double ended) {
        return balance >= target ? ended : v[(balance - first) / g];
    };
    for (;;) {
        double change = 0;
        const bool up = result.sweeps % 2 == 0;
        for (std::int64_t i = 0; i < cells; ++i) {
            const std::int64_t k = up ? i : cells - 1 - i;
            if (stake[k] == 0) continue;
            const std::int64_t balance = first + k * g, high = balance + stake[k], low = balance - stake[k];
            const double w = kWin * value(won, high, 1.0) + kLoss * value(won, low, 0.0);
            const double f = kWin * value(final, high, double(high)) + kLoss * value(final, low, double(low));
            change = std::max({change, std::fabs(w - won[k]), std::fabs(f - final[k]) / double(std::max<std::int64_t>(span, 1))});
            won[k] = w;
            final[k] = f;
        }
        ++result.sweeps;
        if ((result.sweeps & 0xff) == 0) poll();
        if (change < tolerance) break;
    }
    result.solved = true;
    result.won = won[below];
    result.expected_final = final[below];
    return result;
}

}  // namespace odds
