// The spin arithmetic of the Velmora scheme (see scheme_model.hpp for the
// Python it follows). Every amount goes through Python's round(x, 2).
#include "velmora_sim/odds/native/scheme_model.hpp"

#include <bit>
#include <stdexcept>

#include "common/exact_round.hpp"

namespace odds {

namespace sch = common::scheme;

// The 37 pockets are grouped by linear search on their straight flag, split count and corner
// count. Seeding the all-zero miss first fixes it at index 0, and the others follow in order of
// their first pocket. The table is built once, on the first call.
const std::array<ResultClass, kClasses>& result_classes() {
    static const std::array<ResultClass, kClasses> classes = [] {
        std::array<ResultClass, kClasses> found{};
        int n = 0;
        found[n++] = {false, 0, 0, 0};  // the miss
        for (int r = 0; r < kPockets; ++r) {
            ResultClass cls{sch::in_straights(r), sch::splits_holding(r), sch::corners_holding(r), 0};
            int at = 0;
            while (at < n && !(found[at].straight == cls.straight && found[at].splits == cls.splits &&
                               found[at].corners == cls.corners))
                ++at;
            if (at == n) {
                // A sixth distinct class must throw here, before the write below runs past the end
                // of the array.
                if (n == kClasses) throw std::logic_error("more result classes than the scheme has");
                found[n++] = cls;
            }
            ++found[at].count;
        }
        return found;
    }();
    return classes;
}

// Inverts result_classes() by matching the same three properties, so a drawn pocket can be turned
// into the class index that Plan's arrays use.
const std::array<std::uint8_t, kPockets>& class_of_pocket() {
    static const std::array<std::uint8_t, kPockets> table = [] {
        std::array<std::uint8_t, kPockets> of{};
        const auto& classes = result_classes();
        for (int r = 0; r < kPockets; ++r) {
            for (int c = 0; c < kClasses; ++c) {
                if (classes[c].straight == sch::in_straights(r) && classes[c].splits == sch::splits_holding(r) &&
                    classes[c].corners == sch::corners_holding(r))
                    of[r] = static_cast<std::uint8_t>(c);
            }
        }
        return of;
    }();
    return table;
}

// The floor and target come from amounts already rounded, and the members must stay declared in
// this order for that to work. With the default settings the floor is 500 - 200 = 300 and the
// target 500 + 50 = 550.
Model::Model(const Settings& settings)
    : settings_(settings),
      initial_(common::round2(settings.initial_balance)),
      goal_(common::round2(settings.goal)),
      max_loss_(common::round2(settings.max_loss)),
      floor_(initial_ - max_loss_),
      target_(initial_ + goal_) {
    step_plans_[0] = make_plan(1, sch::kLadderStart);
    step_plans_[1] = make_plan(2, sch::kLadderStart);
    // Interned first so that the starting ladder has index 0, which settle() writes directly
    // whenever the ladder restarts.
    intern(sch::kLadderStart);
}

Plan Model::make_plan(int step, double ladder) const {
    const double base = settings_.base_unit;
    Plan plan;
    // Steps 1 and 2 stake the base unit itself; Step 3 base_unit * step3_mult.
    plan.unit = step <= 2 ? base : base * ladder;
    // Only the limit tests use the rounded stake; the total and the payouts are computed from the
    // unrounded unit and rounded once at the end.
    const double rounded = common::round2(plan.unit);
    plan.within_limits = rounded <= settings_.split_max;
    if (step >= 2) plan.within_limits = plan.within_limits && rounded <= settings_.straight_max;
    if (step >= 3) plan.within_limits = plan.within_limits && rounded <= settings_.corner_max;
    plan.total_bet = common::round2(plan.unit * static_cast<double>(sch::regions_at(step)));
    const auto& classes = result_classes();
    for (int c = 0; c < kClasses; ++c) {
        // The settlement's own order: straights, then each split, then each corner.
        double payout = 0.0;
        if (step >= 2 && classes[c].straight) payout += sch::kStraightGross * plan.unit;
        // Repeated addition rather than one multiplication, since the two can differ in the last
        // bit and so round to another cent.
        for (int k = 0; k < classes[c].splits; ++k) payout += sch::kSplitGross * plan.unit;
        if (step >= 3)
            for (int k = 0; k < classes[c].corners; ++k) payout += sch::kCornerGross * plan.unit;
        plan.wins[c] = payout > 0.0;
        plan.payout[c] = common::round2(payout);
    }
    return plan;
}

// Keyed on the bit pattern, so ladders that differ only in their last bit keep separate indices.
// The five containers grow together and must stay the same length.
std::uint32_t Model::intern(double ladder) {
    const std::uint64_t bits = std::bit_cast<std::uint64_t>(ladder);
    auto [at, added] = ladder_index_.try_emplace(bits, static_cast<std::uint32_t>(ladder_values_.size()));
    if (added) {
        ladder_values_.push_back(ladder);
        up_.push_back(-1);
        down_.push_back(-1);
        ladder_plans_.emplace_back();
        ladder_planned_.push_back(false);
    }
    return at->second;
}

std::uint32_t Model::ladder_up(std::uint32_t ladder) {
    if (up_[ladder] < 0) {
        // intern() may reallocate up_, so its result is taken before up_ is indexed.
        const std::uint32_t next = intern(ladder_values_[ladder] + settings_.ladder_step);
        up_[ladder] = next;
    }
    return static_cast<std::uint32_t>(up_[ladder]);
}

std::uint32_t Model::ladder_down(std::uint32_t ladder) {
    if (down_[ladder] < 0) {
        const double lowered = ladder_values_[ladder] - settings_.ladder_step;
        // Clamped at the start value: from 2.5 with a step of 1.0, 1.5 becomes 2.0, which is index
        // 0.
        const std::uint32_t next = intern(lowered > sch::kLadderStart ? lowered : sch::kLadderStart);
        down_[ladder] = next;
    }
    return static_cast<std::uint32_t>(down_[ladder]);
}

// Steps 1 and 2 ignore the ladder; a Step 3 plan is built on first use and kept.
const Plan& Model::plan(int step, std::uint32_t ladder) {
    if (step <= 2) return step_plans_[step - 1];
    if (!ladder_planned_[ladder]) {
        ladder_plans_[ladder] = make_plan(3, ladder_values_[ladder]);
        ladder_planned_[ladder] = true;
    }
    return ladder_plans_[ladder];
}

// The plan must be the one for the spin's current step and ladder. Stop tests are left to the
// caller.
bool Model::settle(Spin& spin, const Plan& plan, int cls) {
    spin.balance = common::round2(spin.balance - plan.total_bet);
    if (plan.wins[cls]) {
        const double prev_peak = spin.peak;
        spin.balance = common::round2(spin.balance + plan.payout[cls]);
        if (spin.balance > spin.peak) spin.peak = spin.balance;
        // With a peak of 500, a Step 3 win landing on 500 resets, while one landing on 499.99 only
        // lowers the ladder.
        if (spin.step < 3 || spin.balance >= prev_peak) {
            spin.step = 1;
            spin.ladder = 0;
            return true;
        }
        spin.ladder = ladder_down(spin.ladder);
        return false;
    }
    if (spin.step < 3) {
        ++spin.step;
        spin.ladder = 0;  // entering Step 3 starts the ladder at 2.0
    } else {
        spin.ladder = ladder_up(spin.ladder);
    }
    return false;
}

// Test order matters: with a goal of 0, ending on the initial balance counts as Won, not Tied.
// TableLimit takes whatever remains, including a session halted above the floor because its next
// bet would cross it.
Outcome Model::outcome(double final_balance) const {
    if (final_balance >= target_) return Outcome::Won;
    if (final_balance < floor_) return Outcome::Lost;
    if (final_balance == initial_) return Outcome::Tied;
    return Outcome::TableLimit;
}

}  // namespace odds
