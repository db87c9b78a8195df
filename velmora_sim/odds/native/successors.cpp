// The successors of a betting state (see successors.hpp).
#include "velmora_sim/odds/native/successors.hpp"

namespace odds {

// Settles each class from a fresh copy of the state, since settle() changes the spin. The model is
// not const because settling may add ladders.
Successors successors(Model& model, const StateKey& key, const Plan& plan, std::int64_t origin) {
    const auto& classes = result_classes();
    Successors out;
    for (int c = 0; c < kClasses; ++c) {
        CentsSpin spin{origin + key.balance, origin + key.peak, static_cast<int>(key.step()), key.ladder()};
        model.settle(spin, plan, c);
        // An ended session keeps zero peak and ladder, so endings on the same balance merge
        // whatever path led there.
        StateKey to{offset(spin.balance, origin), 0, 0};
        if (!model.stops_after_spin(from_cents(spin.balance))) {
            to.peak = offset(spin.peak, origin);
            to.ladder_step = ladder_and_step(spin.ladder, static_cast<std::uint32_t>(spin.step));
        }
        int at = 0;
        while (at < out.count && !(out.next[at].to == to)) ++at;
        if (at == out.count) out.next[out.count++] = {to, 0};
        // Every class is added to exactly one successor, so the pockets total 37.
        out.next[at].pockets += classes[c].count;
    }
    return out;
}

}  // namespace odds
