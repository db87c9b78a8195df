// The successors of a betting state (see successors.hpp).
#include "odds_core/successors.hpp"

namespace odds {

StateKind classify(Model& model, const StateKey& key, std::int64_t origin) {
    if (key.step() == 0) return StateKind::Ended;
    const Plan& plan = model.plan(static_cast<int>(key.step()), key.ladder());
    if (!plan.within_limits) return StateKind::StopsAtLimit;
    if (model.stops_before_bet(from_cents(origin + key.balance), plan)) return StateKind::StopsBeforeBet;
    return StateKind::Betting;
}

bool is_reset(Model& model, const StateKey& to) {
    return to.step() == 1 && model.plan(1, to.ladder()).within_limits;
}

Successors successors(Model& model, const StateKey& key, const Plan& plan, std::int64_t origin) {
    const auto& classes = result_classes();
    Successors out;
    for (int c = 0; c < kClasses; ++c) {
        CentsSpin spin{origin + key.balance, origin + key.peak, static_cast<int>(key.step()), key.ladder()};
        model.settle(spin, plan, c);
        StateKey to{offset(spin.balance, origin), 0, 0};
        if (!model.stops_after_spin(from_cents(spin.balance))) {
            to.peak = offset(spin.peak, origin);
            to.ladder_step = ladder_and_step(spin.ladder, static_cast<std::uint32_t>(spin.step));
        }
        int at = 0;
        while (at < out.count && !(out.next[at].to == to)) ++at;
        if (at == out.count) out.next[out.count++] = {to, 0};
        out.next[at].pockets += classes[c].count;
    }
    return out;
}

}  // namespace odds
