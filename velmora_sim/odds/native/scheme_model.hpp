// The Velmora scheme on doubles: one spin of the live session's arithmetic,
// shared by the exact solver and the seeded Monte Carlo.
//
//     initial, goal, max_loss = round(initial, 2), round(goal, 2), round(max_loss, 2)
//     unit = base_unit if step <= 2 else base_unit * ladder
//     stop if round(unit, 2) > the split / straight / corner maximum in play
//     total_bet = round(unit * regions_at(step), 2)
//     stop if balance - total_bet < initial - max_loss or balance >= initial + goal
//     balance = round(balance - total_bet, 2)
//     payout = 0.0; payout += 36.0 * unit (straights, Step 2 on);
//              payout += 18.0 * unit per split holding r, in the splits' order;
//              payout += 9.0 * unit per corner holding r (Step 3)
//     win:  balance = round(balance + round(payout, 2), 2); peak = max(peak, balance)
//           Step 1 or 2, or balance >= the peak before the spin: Step 1, ladder 2.0
//           otherwise ladder = ladder - inc if that is > 2.0 else 2.0
//     loss: Step 1 -> 2 -> 3 (ladder 2.0); at Step 3 ladder = ladder + inc
//     stop if balance < initial - max_loss or balance >= initial + goal
//
// The ladder is kept as the exact double that the repeated additions and
// subtractions give (2.0 + 0.1 + 0.1 - 0.1 need not be 2.1), interned as a
// small index so that states can name it cheaply.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <unordered_map>
#include <vector>

#include "common/scheme.hpp"

namespace odds {

struct Settings {
    double base_unit = 1;
    double initial_balance = 500;
    double goal = 50;
    double max_loss = 200;
    double ladder_step = 1.0;
    // Table maximums of the chosen currency, as the host reports them.
    double straight_max = 100;
    double split_max = 200;
    double corner_max = 400;
    int wait = 0;
};

// Results that the scheme cannot tell apart: same straight, same number of
// splits and corners holding them, so the same payout at every step.
struct ResultClass {
    bool straight;
    int splits;
    int corners;
    int count;  // how many of the 37 pockets fall in the class
};

inline constexpr int kPockets = 37;
inline constexpr int kClasses = 5;

// The classes (miss first) and each pocket's class, from the scheme's regions.
const std::array<ResultClass, kClasses>& result_classes();
const std::array<std::uint8_t, kPockets>& class_of_pocket();

enum class Outcome : std::uint8_t { Won = 0, TableLimit = 1, Lost = 2, Tied = 3 };

// What one step of the ladder stakes and pays.
struct Plan {
    double unit = 0;          // stake per region, unrounded
    double total_bet = 0;     // round(unit * regions, 2)
    bool within_limits = true;
    std::array<double, kClasses> payout{};   // round(payout, 2) per class
    std::array<bool, kClasses> wins{};       // payout > 0.0
};

struct Spin {
    double balance;
    double peak;
    int step;
    std::uint32_t ladder;  // index into Model::ladder_value
};

class Model {
public:
    explicit Model(const Settings& settings);

    const Settings& settings() const { return settings_; }
    double initial() const { return initial_; }
    double floor() const { return floor_; }
    double target() const { return target_; }

    double ladder_value(std::uint32_t ladder) const { return ladder_values_[ladder]; }
    std::size_t ladders() const { return ladder_values_.size(); }

    // The plan of a spin at `step` (1, 2, 3) and ladder index.
    const Plan& plan(int step, std::uint32_t ladder);

    // The pre-bet stop tests.
    bool stops_before_bet(double balance, const Plan& plan) const {
        return balance - plan.total_bet < floor_ || balance >= target_;
    }
    // The end-of-pass stop tests.
    bool stops_after_spin(double balance) const { return balance < floor_ || balance >= target_; }

    // Debits the stake of `spin` and settles a result of class `cls`; returns
    // whether the spin reset the progression to Step 1.
    bool settle(Spin& spin, const Plan& plan, int cls);

    Outcome outcome(double final_balance) const;

private:
    std::uint32_t intern(double ladder);
    std::uint32_t ladder_up(std::uint32_t ladder);
    std::uint32_t ladder_down(std::uint32_t ladder);
    Plan make_plan(int step, double ladder) const;

    Settings settings_;
    double initial_, goal_, max_loss_, floor_, target_;
    Plan step_plans_[2];
    std::vector<double> ladder_values_;
    std::vector<std::int64_t> up_, down_;  // -1 until first needed
    std::deque<Plan> ladder_plans_;  // references stay valid as ladders are added
    std::vector<bool> ladder_planned_;
    std::unordered_map<std::uint64_t, std::uint32_t> ladder_index_;
};

}  // namespace odds
