// The Velmora scheme on doubles: the rules of common/progression.hpp (the
// live session's own, there on Python numbers) instantiated with doubles,
// for the exact solver and the seeded Monte Carlo.
//
//     initial, goal, max_loss = round(initial, 2), round(goal, 2), round(max_loss, 2)
//     plan(step, ladder): the stake per region and round(unit * regions, 2),
//         whether the table's maximums take it, and per result class the
//         win and round(payout, 2)
//     settle: the debit, then the win or loss and the move it makes
//
// Results that the scheme cannot tell apart (the same hits) form one result
// class, so a spin has five outcomes instead of 37.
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

#include "common/cents_numbers.hpp"
#include "common/double_numbers.hpp"
#include "common/progression.hpp"
#include "common/scheme.hpp"

namespace odds {

struct Settings {
    double base_unit = 1;
    double initial_balance = 500;
    double goal = 50;
    double max_loss = 200;
    double ladder_step = 1.0;
    // Table maximums of the chosen currency, as the host reports them.
    double straight_up_max = 100;
    double split_max = 200;
    double corner_max = 400;
    int wait = 0;

    double maximum(common::scheme::LimitKind kind) const;
};

// Results that the scheme cannot tell apart: same straight, same number of
// splits and corners holding them, so the same payout at every step.
struct ResultClass {
    bool straight;
    int splits;
    int corners;
    int count;  // how many of the 37 pockets fall in the class
};

inline constexpr int kPockets = common::scheme::kPockets;
inline constexpr int kClasses = 5;

// The classes (miss first) and each pocket's class, from the scheme's regions.
const std::array<ResultClass, kClasses>& result_classes();
const std::array<std::uint8_t, kPockets>& class_of_pocket();

using Outcome = common::scheme::Outcome;
using Numbers = common::DoubleNumbers;

// What one step of the ladder stakes and pays.
struct Plan {
    double unit = 0;          // stake per region, unrounded
    double total_bet = 0;     // round(unit * regions, 2)
    bool within_limits = true;
    std::array<double, kClasses> payout{};   // round(payout, 2) per class
    std::array<bool, kClasses> wins{};       // payout > 0.0
    // The same amounts in whole cents, when the plan is within the limits.
    std::int64_t total_bet_cents = 0;
    std::array<std::int64_t, kClasses> payout_cents{};
};

struct Spin {
    double balance;
    double peak;
    int step;
    std::uint32_t ladder;  // index into Model::ladder_value
};

// A spin on whole cents (common/cents_numbers.hpp): the same decisions and
// balances as on doubles, without rounding.
struct CentsSpin {
    std::int64_t balance;
    std::int64_t peak;
    int step;
    std::uint32_t ladder;
};

class Model {
public:
    explicit Model(const Settings& settings);

    const Settings& settings() const { return settings_; }
    double initial() const { return lines_.initial; }
    double floor() const { return lines_.floor(); }
    double target() const { return lines_.target(); }

    double ladder_value(std::uint32_t ladder) const { return ladder_values_[ladder]; }
    std::size_t ladders() const { return ladder_values_.size(); }

    // The plan of a spin at `step` (1, 2, 3) and ladder index.
    const Plan& plan(int step, std::uint32_t ladder);

    // The pre-bet stop tests.
    bool stops_before_bet(double balance, const Plan& plan) const {
        return common::progression::stops_before_bet<Numbers>(balance, plan.total_bet, lines_);
    }
    // The end-of-pass stop tests.
    bool stops_after_spin(double balance) const { return common::progression::stops_after_pass<Numbers>(balance, lines_); }

    // Debits the stake of `spin` and settles a result of class `cls`; returns
    // whether the spin reset the progression to Step 1.
    bool settle(Spin& spin, const Plan& plan, int cls);
    void settle(CentsSpin& spin, const Plan& plan, int cls);

    Outcome outcome(double final_balance) const;

private:
    std::uint32_t intern(double ladder);
    std::uint32_t ladder_up(std::uint32_t ladder);
    std::uint32_t ladder_down(std::uint32_t ladder);
    Plan make_plan(int step, double ladder) const;
    std::uint32_t ladder_after(common::progression::Move move, std::uint32_t ladder);

    Settings settings_;
    common::progression::Lines<Numbers> lines_;
    Plan step_plans_[2];
    std::vector<double> ladder_values_;
    std::vector<std::int64_t> up_, down_;  // -1 until first needed
    std::deque<Plan> ladder_plans_;  // references stay valid as ladders are added
    std::vector<bool> ladder_planned_;
    std::unordered_map<std::uint64_t, std::uint32_t> ladder_index_;
};

}  // namespace odds
