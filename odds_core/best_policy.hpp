// The best betting policy at the table: the largest chance of reaching the
// goal that a player can have, and a policy that has it.
//
//     g = the chips' common step; cells = balances floor .. goal on that grid,
//         numbered 0 (the lowest balance the loss limit allows) .. top (won)
//     a layout: n disjoint regions of one kind (m numbers each), the same stake
//         a on each (the chips form a; a <= the kind's table maximum); it
//         covers c = n * m of the 37 numbers and stakes T = n * a
//     a spin: c of 37 results win one region: + a * 36 / m - T = T * (36 - c) / c
//             the other 37 - c lose T
//     allowed at cell i: T <= i   (the stake cannot take the balance below the floor)
//     V(top) = 1
//     V(i)   = max(0, max over allowed (c, T) of c/37 V(min(i + gain, top)) + (37 - c)/37 V(i - T))
//
// Only (c, T) matter, not the kind that makes them. Layouts covering all 36
// numbers are left out: they gain nothing and lose on 0, so they never raise
// a chance (V rises with the balance). A win that overshoots the goal is
// worth no more than one that just reaches it, so past the smallest stake
// that reaches the goal nothing larger of the same c is looked at.
//
// Policy iteration: evaluate the policy (Gauss-Seidel sweeps to the last bit),
// then switch every cell to its best layout when that is better by more than
// kSwitch, until no cell switches. Every policy ends a.s.: each spin loses
// T/37 on average and the balance cannot fall below the floor, so the stakes
// a session places add up to at most 37 i on average (E[sum T] <= 37 i).
//
// The certificate. W = the values made non-decreasing (a running maximum).
// For every policy s and every start i:
//     P_s(goal) <= W(i) + eps * E_s[sum T]
// where eps = the largest gain of any layout over W per cell staked (its
// Bellman residual per cell): W + eps * (the stakes still to come) is a
// supermartingale. The stakes are bounded by what the session can lose:
// each spin loses T/37 on average and the final balance is at least the
// top when the goal is reached, 0 otherwise, so
//     E_s[sum T] <= 37 * (i - top * P_s(goal))
// and, solving for P_s(goal),
//     P_s(goal) <= (W(i) + 37 eps i) / (1 + 37 eps top).
// So the class's optimum lies at most that bound - value(i) (+ the
// evaluation's own error) above the value of the policy returned.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "common/scheme.hpp"

namespace odds {

// The table-limit kinds (common/scheme.hpp), in the order of the host's maximums.
inline constexpr int kLimitKinds = static_cast<int>(common::scheme::kLimitKindNames.size());

// The numbers a region of each kind covers: straight_up 1, split 2, street 3,
// corner 4, double_street 6, dozen_or_column 12, even_chance 18.
inline constexpr std::array<int, kLimitKinds> kNumbersPerRegion{1, 2, 3, 4, 6, 12, 18};
// How many disjoint regions of each kind the single-zero layout holds (36
// numbers; corners take two of a row's three numbers, so one corner per row).
inline constexpr std::array<int, kLimitKinds> kMostDisjointRegions{36, 18, 12, 6, 6, 2, 1};

struct PolicySettings {
    std::int64_t initial = 0, goal = 0, max_loss = 0;  // cents
    std::vector<std::int64_t> chips;                   // cents
    std::array<std::int64_t, kLimitKinds> maximums{};  // cents per region
    std::array<int, kLimitKinds> most_regions = kMostDisjointRegions;  // 0: the kind is not offered
    int most_iterations = -1;  // policy improvements at most (a policy short of the optimum); < 0: no limit
    int threads = 1;           // for the sweeps over every layout; the result is the same on any number
};

struct PolicyResult {
    bool solved = false;
    std::int64_t step = 0;           // cents per cell
    std::int64_t start = 0, top = 0; // cells
    std::vector<double> value;       // P(goal) of the policy from each cell 0 .. top
    std::vector<std::uint8_t> kind;  // per cell below top; kLimitKinds: no bet (the session ends)
    std::vector<std::uint8_t> regions;
    std::vector<std::int64_t> stake; // cents per region
    double won = 0;                  // value[start]
    double expected_spins = 0, expected_wagered = 0;  // from start; wagered in cents
    double residual = 0;             // Bellman residual of the certificate's values
    double residual_per_cell = 0;    // eps above
    double evaluation_error = 0;     // bound on the error of the evaluated values
    double gap = 0;                  // bound on (class optimum - won)
    int iterations = 0;              // policy improvements
    std::int64_t sweeps = 0;         // evaluation sweeps
    std::size_t layouts = 0;         // distinct (c, T) of the class within the grid
    std::size_t bytes = 0;           // memory of the solve's largest arrays
};

// `poll(improvements)` is called now and then with the policy improvements
// made so far (the solve's pace); it may throw to abandon the solve.
PolicyResult solve_best_policy(const PolicySettings& settings, const std::function<void(int)>& poll);

// The size of the solve: its cells (floor .. goal) and the distinct (c, T)
// layouts of the class within the grid, which is what its time grows with.
struct PolicySize {
    std::int64_t cells = 0;
    std::size_t layouts = 0;
    double pairs = 0;  // (cell, layout) pairs the layout is allowed at: what one improvement looks at, at most
};
PolicySize best_policy_size(const PolicySettings& settings);

// Bytes the solver needs per cell at most, for sizing the memory budget.
std::size_t best_policy_bytes_per_state();

}  // namespace odds
