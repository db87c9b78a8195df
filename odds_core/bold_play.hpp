// Bold play on red or black (Dubins and Savage), on the grid of amounts the chips form:
//
//     def stake(balance):
//         need = target - balance                      # what reaches the goal
//         room = min(balance - floor, even_chance_max)   # what the limits allow
//         largest = largest amount <= room that the chips form
//         enough = smallest amount >= need that the chips form (none: no limit)
//         return min(largest, enough)                  # 0: no bet, the session ends
//     win (18 of 37): balance + stake; loss: balance - stake
//     the session ends at balance >= target, or when no stake is possible
//
// Far from the goal (need above what one bet may carry) the stake is `largest`.
// P(goal) and the expected final balance are solved by Gauss-Seidel sweeps
// over the balances reachable from the start until a sweep changes nothing by
// more than `tolerance`.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace odds {

struct BoldPlaySettings {
    std::int64_t initial = 0, goal = 0, max_loss = 0, even_chance_max = 0;  // cents
    std::vector<std::int64_t> chips;  // cents
};

struct BoldPlayResult {
    bool solved = false;  // false: more than max_grid balances are reachable
    double won = 0;
    double expected_final = 0;  // cents
    std::int64_t sweeps = 0;
};

BoldPlayResult solve_bold_play(const BoldPlaySettings& settings, std::size_t max_grid, double tolerance,
                               const std::function<void()>& poll);

}  // namespace odds
