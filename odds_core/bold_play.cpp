// Bold play's exact odds on the cent grid (see bold_play.hpp).
#include "odds_core/bold_play.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <unordered_map>

namespace odds {

namespace {

constexpr double kWin = 18.0 / 37.0;
constexpr double kLoss = 19.0 / 37.0;

// formable[a]: the chips form the amount a exactly (any number of each chip; a and the chips in one unit).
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
    if (span <= 0 || s.max_loss < 0 || s.chips.empty()) return result;
    // Every stake is a whole number of g, the chips' common step; amounts
    // below are counted in g.
    std::int64_t g = 0;
    for (std::int64_t chip : s.chips) g = std::gcd(g, chip);
    const std::int64_t largest = std::min(span, std::max<std::int64_t>(s.even_chance_max, 0)) / g;
    std::vector<std::int64_t> steps;
    for (std::int64_t chip : s.chips) steps.push_back(chip / g);
    const std::int64_t top = largest + *std::max_element(steps.begin(), steps.end());
    const std::vector<bool> formable = formable_amounts(steps, top);
    // at_least[need]: the smallest amount at or above `need` that the chips
    // form; past `top` there is none within any stake's reach, and the stake
    // is the largest the limits allow (far from the goal, one bet cannot reach it).
    constexpr std::int64_t kNone = std::numeric_limits<std::int64_t>::max();
    std::vector<std::int64_t> at_most(largest + 1), at_least(top + 1, kNone);
    for (std::int64_t a = 0; a <= largest; ++a) at_most[a] = formable[a] ? a : at_most[a - 1];
    for (std::int64_t a = top, next = kNone; a >= 0; --a) at_least[a] = next = formable[a] ? a : next;
    auto stake_at = [&](std::int64_t balance) {
        const std::int64_t room = std::min((balance - floor) / g, largest);
        const std::int64_t need = (target - balance + g - 1) / g;
        return std::min(at_most[room], need <= top ? at_least[need] : kNone) * g;
    };
    // The balances bold play reaches from the start (a few dozen: its stakes
    // are few), in increasing order.
    std::vector<std::int64_t> balances{s.initial};
    std::unordered_map<std::int64_t, std::size_t> seen{{s.initial, 0}};
    for (std::size_t i = 0; i < balances.size(); ++i) {
        const std::int64_t b = balances[i], st = stake_at(b);
        for (std::int64_t next : {b + st, b - st})
            if (st > 0 && next < target && seen.emplace(next, balances.size()).second) {
                if (balances.size() >= max_grid) return result;
                balances.push_back(next);
            }
    }
    std::sort(balances.begin(), balances.end());
    const std::size_t n = balances.size();
    constexpr std::size_t kGoal = std::numeric_limits<std::size_t>::max();
    std::vector<std::int64_t> stake(n);
    std::vector<std::size_t> high(n), low(n);  // the next balance's index after a win, a loss
    for (std::size_t k = 0; k < n; ++k) seen[balances[k]] = k;
    for (std::size_t k = 0; k < n; ++k) {
        stake[k] = stake_at(balances[k]);
        if (stake[k] == 0) continue;
        const std::int64_t up = balances[k] + stake[k];
        high[k] = up >= target ? kGoal : seen.at(up);
        low[k] = seen.at(balances[k] - stake[k]);
    }
    // won[k], final[k]: from balances[k]; the sweep alternates direction.
    std::vector<double> won(n, 0.0), final(n);
    for (std::size_t k = 0; k < n; ++k) final[k] = double(balances[k]);
    poll();  // once before the sweeps, then every 256 of them
    for (;;) {
        double change = 0;
        const bool up = result.sweeps % 2 == 0;
        for (std::size_t i = 0; i < n; ++i) {
            const std::size_t k = up ? i : n - 1 - i;
            if (stake[k] == 0) continue;
            const bool reached = high[k] == kGoal;
            const double w = kWin * (reached ? 1.0 : won[high[k]]) + kLoss * won[low[k]];
            const double f = kWin * (reached ? double(balances[k] + stake[k]) : final[high[k]]) + kLoss * final[low[k]];
            change = std::max({change, std::fabs(w - won[k]), std::fabs(f - final[k]) / double(span)});
            won[k] = w;
            final[k] = f;
        }
        ++result.sweeps;
        if ((result.sweeps & 0xff) == 0) poll();
        if (change < tolerance) break;
    }
    result.solved = true;
    result.won = won[seen.at(s.initial)];
    result.expected_final = final[seen.at(s.initial)];
    return result;
}

}  // namespace odds
