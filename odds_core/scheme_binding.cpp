// In Python terms:
//
//     OUTCOMES = ("Won", "Table Limit", "Lost", "Tied")
//     LIMIT_KINDS = ("straight_up", "split", ..., "even_chance")   # index: the table maximum's
//     GROSS_RETURN = {"straight_up": 36.0, "split": 18.0, "corner": 9.0}   # by table-limit kind
//     SPLITS, STRAIGHTS, CORNER_TOP_LEFTS, REGIONS_AT_STEP, LADDER_START, POCKETS, HISTORY_LENGTH
//
//     label(settings, balance) -> str       # the outcome label of a final balance
//     trace(settings, history, latest, results) -> {"spins": [...], "stop": ..., "label": ...}
//     start_up_misses() -> [(misses, probability)]   # the wait's count at the start, over random results
//
// `trace` plays the model as the live session plays a table whose start-up
// history is `history` (13 results, oldest first) and `latest`, and whose
// rounds give `results`; after every result read it gives balance, peak,
// step, ladder, waiting, stake (the next pass's total bet) and label, and
// `stop` on the spin after which the session stops ("table maximum", "loss
// limit", "goal" or "floor"). A session that has results left over stops
// before its first spin when `spins` is empty and `stop` is set.
#include "odds_core/scheme_binding.hpp"

#include <pybind11/stl.h>

#include <vector>

#include "common/progression.hpp"
#include "odds_core/scheme_model.hpp"
#include "odds_core/start_up.hpp"

namespace odds {

namespace {

namespace py = pybind11;
namespace progression = common::progression;
namespace scheme = common::scheme;

}  // namespace

Settings settings_from(const py::dict& d) {
    Settings s;
    s.base_unit = d["base_unit"].cast<double>();
    s.initial_balance = d["initial_balance"].cast<double>();
    s.goal = d["goal"].cast<double>();
    s.max_loss = d["max_loss"].cast<double>();
    s.ladder_step = d["ladder_step"].cast<double>();
    s.straight_up_max = d["straight_up_max"].cast<double>();
    s.split_max = d["split_max"].cast<double>();
    s.corner_max = d["corner_max"].cast<double>();
    s.wait = d["wait"].cast<int>();
    return s;
}

namespace {

int class_of(int result) {
    if (result < 0 || result >= kPockets) return 0;  // off the table: the miss
    return class_of_pocket()[result];
}

// Which stop test, if any, ends the session before the pass at `spin`.
const char* stop_before_pass(Model& model, const Spin& spin, bool waiting) {
    const Plan& plan = model.plan(spin.step, spin.ladder);
    if (!plan.within_limits) return "table maximum";
    if (waiting || !model.stops_before_bet(spin.balance, plan)) return nullptr;
    return spin.balance >= model.target() ? "goal" : "loss limit";
}

py::dict trace(const py::dict& settings, const std::vector<int>& history, int latest, const std::vector<int>& results) {
    Model model(settings_from(settings));
    progression::Wait<Numbers> wait(static_cast<double>(model.settings().wait));
    wait.start([&] { return start_up_misses(history.data(), static_cast<long long>(history.size()), latest); });

    Spin spin{model.initial(), model.initial(), 1, 0};
    py::list spins;
    const char* stop = stop_before_pass(model, spin, wait.waiting());
    for (std::size_t n = 0; stop == nullptr && n < results.size(); ++n) {
        const Plan& plan = model.plan(spin.step, spin.ladder);
        const bool placed = !wait.waiting();
        const int r = results[n];
        wait.count(r >= 0 && r < kPockets && scheme::in_straights(r));
        if (placed && model.settle(spin, plan, class_of(r))) wait.restart();
        if (model.stops_after_spin(spin.balance)) {
            stop = spin.balance >= model.target() ? "goal" : "floor";
        } else {
            stop = stop_before_pass(model, spin, wait.waiting());
        }
        py::dict after;
        after["balance"] = spin.balance;
        after["peak"] = spin.peak;
        after["step"] = spin.step;
        after["ladder"] = model.ladder_value(spin.ladder);
        after["waiting"] = wait.waiting();
        after["stake"] = wait.waiting() ? 0.0 : model.plan(spin.step, spin.ladder).total_bet;
        after["label"] = scheme::outcome_label(model.outcome(spin.balance));
        after["stop"] = stop ? py::object(py::str(stop)) : py::object(py::none());
        spins.append(after);
    }
    py::dict out;
    out["spins"] = spins;
    out["stop"] = stop ? py::object(py::str(stop)) : py::object(py::none());
    out["label"] = scheme::outcome_label(model.outcome(spin.balance));
    return out;
}

const char* label(const py::dict& settings, double balance) {
    return scheme::outcome_label(Model(settings_from(settings)).outcome(balance));
}

template <std::size_t N>
py::tuple names(const std::array<const char*, N>& texts) {
    py::tuple out(N);
    for (std::size_t k = 0; k < N; ++k) out[k] = py::str(texts[k]);
    return out;
}

}  // namespace

void bind_scheme(py::module_& m) {
    m.attr("OUTCOMES") = names(scheme::kOutcomeLabels);
    m.attr("LIMIT_KINDS") = names(scheme::kLimitKindNames);
    // The Step-3 regions, as the simulator's account names them.
    py::list splits;
    for (auto [low, high] : scheme::kSplits) splits.append(py::make_tuple(low, high));
    m.attr("SPLITS") = py::tuple(splits);
    m.attr("STRAIGHTS") = py::tuple(py::cast(std::vector<int>(scheme::kStraights.begin(), scheme::kStraights.end())));
    m.attr("CORNER_TOP_LEFTS") =
        py::tuple(py::cast(std::vector<int>(scheme::kCornerTopLefts.begin(), scheme::kCornerTopLefts.end())));
    py::dict regions;
    for (int step = 1; step <= scheme::kLastStep; ++step) regions[py::int_(step)] = scheme::regions_at(step);
    m.attr("REGIONS_AT_STEP") = regions;
    py::dict gross;  // keyed by table-limit kind, as the simulator's layout names regions
    gross[scheme::limit_name(scheme::LimitKind::StraightUp)] = scheme::kStraightGross;
    gross[scheme::limit_name(scheme::LimitKind::Split)] = scheme::kSplitGross;
    gross[scheme::limit_name(scheme::LimitKind::Corner)] = scheme::kCornerGross;
    m.attr("GROSS_RETURN") = gross;
    m.attr("LADDER_START") = scheme::kLadderStart;
    m.attr("POCKETS") = scheme::kPockets;
    m.attr("HISTORY_LENGTH") = scheme::kHistoryLength;
    m.def("label", &label, py::arg("settings"), py::arg("balance"));
    m.def("trace", &trace, py::arg("settings"), py::arg("history"), py::arg("latest"), py::arg("results"));
    m.def("start_up_misses", &start_up_misses_distribution);
}

}  // namespace odds
