// The spin arithmetic of the Velmora scheme on doubles (see scheme_model.hpp):
// the shared rules, with each ladder interned and each plan made once.
#include "odds_core/scheme_model.hpp"

#include <bit>
#include <stdexcept>

#include "common/exact_round.hpp"
#include "odds_core/state_table.hpp"

namespace odds {

namespace sch = common::scheme;
namespace progression = common::progression;

using progression::Move;

// Only the three kinds of region the scheme stakes have a maximum in the settings; any other kind
// throws rather than passing as a limit of zero.
double Settings::maximum(sch::LimitKind kind) const {
    switch (kind) {
        case sch::LimitKind::StraightUp: return straight_up_max;
        case sch::LimitKind::Split: return split_max;
        case sch::LimitKind::Corner: return corner_max;
        default: break;
    }
    throw std::logic_error("the scheme tests no other table maximum");
}

// Built once, on the first call. Each pocket joins the class with the same straight, splits and
// corners, or opens a new one. The miss takes slot 0 before the loop, so a miss is class 0
// whichever pocket comes first.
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
                // Tested before the write, so that a sixth class throws instead of running past
                // the array.
                if (n == kClasses) throw std::logic_error("more result classes than the scheme has");
                found[n++] = cls;
            }
            ++found[at].count;
        }
        return found;
    }();
    return classes;
}

// Each pocket matches exactly one class, because the classes are distinct and were made from these
// same pockets by the same three tests.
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

Model::Model(const Settings& settings)
    : settings_(settings),
      lines_{common::round2(settings.initial_balance), common::round2(settings.goal),
             common::round2(settings.max_loss)} {
    // Steps 1 and 2 are planned once, at the ladder's start, since plan() ignores the ladder for
    // them.
    step_plans_[0] = make_plan(1, sch::kLadderStart);
    step_plans_[1] = make_plan(2, sch::kLadderStart);
    // Must be the first ladder interned: ladder_after takes index 0 for the start.
    intern(sch::kLadderStart);
}

Plan Model::make_plan(int step, double ladder) const {
    const double base = settings_.base_unit;
    Plan plan;
    plan.unit = progression::unit_at<Numbers>(step, base, ladder);
    // The table answers as the live session's does, from the currency's maximums.
    plan.within_limits = progression::within_table_limits<Numbers>(
        progression::stake_units<Numbers>(step, base, ladder), [&](sch::LimitKind kind, double unit) {
            return progression::within_maximum<Numbers>(unit, [&] { return settings_.maximum(kind); });
        });
    plan.total_bet = progression::total_bet<Numbers>(step, base, ladder);
    const auto& classes = result_classes();
    for (int c = 0; c < kClasses; ++c) {
        const sch::Hits hits{classes[c].straight, classes[c].splits, classes[c].corners};
        const double payout = progression::payout<Numbers>(step, base, ladder, hits);
        // The win is judged on the payout before credit() makes the amount that is paid.
        plan.wins[c] = progression::is_win<Numbers>(payout);
        plan.payout[c] = progression::credit<Numbers>(payout);
    }
    // Past the limits the cents stay 0, so a CentsSpin must not be settled with such a plan.
    if (plan.within_limits) {
        plan.total_bet_cents = to_cents(plan.total_bet);
        for (int c = 0; c < kClasses; ++c) plan.payout_cents[c] = to_cents(plan.payout[c]);
    }
    return plan;
}

// Ladders are matched by their bits, not by nearness: 0.1 + 0.2 and 0.3 get two indices. The
// parallel tables grow together, so one index serves them all.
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
        // Held in a local first, because intern may grow up_ and move its storage.
        const std::uint32_t next = intern(progression::ladder_up<Numbers>(ladder_values_[ladder], settings_.ladder_step));
        up_[ladder] = next;
    }
    return static_cast<std::uint32_t>(up_[ladder]);
}

// Has its own links instead of reversing up_: in doubles, adding a step and subtracting it again
// need not give the same value back.
std::uint32_t Model::ladder_down(std::uint32_t ladder) {
    if (down_[ladder] < 0) {
        const std::uint32_t next =
            intern(progression::ladder_down<Numbers>(ladder_values_[ladder], settings_.ladder_step));
        down_[ladder] = next;
    }
    return static_cast<std::uint32_t>(down_[ladder]);
}

// Step 3 plans are made when first asked for. `step` must be at least 1, as it indexes the pair
// directly. The reference outlives later interning, so a caller may hold it across settle().
const Plan& Model::plan(int step, std::uint32_t ladder) {
    if (step <= 2) return step_plans_[step - 1];
    if (!ladder_planned_[ladder]) {
        ladder_plans_[ladder] = make_plan(3, ladder_values_[ladder]);
        ladder_planned_[ladder] = true;
    }
    return ladder_plans_[ladder];
}

std::uint32_t Model::ladder_after(Move move, std::uint32_t ladder) {
    return progression::move_ladder(
        move, ladder, [] { return std::uint32_t{0}; },  // index 0 is the ladder's start
        [this](std::uint32_t from) { return ladder_up(from); }, [this](std::uint32_t from) { return ladder_down(from); });
}

// `plan` must be the one for the spin's present step and ladder; nothing here checks it. The stake
// goes first, so with 100 and a bet of 4 the result is settled on 96. The ladder moves last, by
// the move that settling returns.
bool Model::settle(Spin& spin, const Plan& plan, int cls) {
    spin.balance = progression::debit<Numbers>(spin.balance, plan.total_bet);
    const Move move = progression::settle<Numbers>(spin.step, spin.balance, spin.peak, plan.wins[cls],
                                                   [&] { return plan.payout[cls]; });
    spin.ladder = ladder_after(move, spin.ladder);
    return move == Move::Reset;
}

// The win flags are those of the double plan, so both kinds of spin agree on what won. Resets are
// not reported here.
void Model::settle(CentsSpin& spin, const Plan& plan, int cls) {
    using Cents = common::CentsNumbers;
    spin.balance = progression::debit<Cents>(spin.balance, plan.total_bet_cents);
    const Move move = progression::settle<Cents>(spin.step, spin.balance, spin.peak, plan.wins[cls],
                                                 [&] { return plan.payout_cents[cls]; });
    spin.ladder = ladder_after(move, spin.ladder);
}

// Judged against the rounded lines, so a goal set as 50.004 counts as 50.
Outcome Model::outcome(double final_balance) const { return progression::outcome<Numbers>(final_balance, lines_); }

}  // namespace odds
