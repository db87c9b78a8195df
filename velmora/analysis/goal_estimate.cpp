#include "velmora/analysis/goal_estimate.hpp"

#include "common/exact_round.hpp"
#include "velmora/analysis/native_environment.hpp"
#include "velmora/analysis/own_functions.hpp"
#include "common/python/names.hpp"
#include "common/python/statements.hpp"

namespace velmora::analysis {

namespace python = common::python;

namespace {

constexpr int kRepetitions = 1000;

struct Tally {
    int done = 0;
    int yes = 0;
    bool endless = false;
};

// The module's own simulator, run directly: while no Python code runs in
// between (same epoch), nothing can rebind `Velmora_Simulator`, so one
// lookup serves every session of the stretch.
void run_own_sessions(SessionPlan& plan, SharedGenerator& generator, Tally& tally) {
    const unsigned epoch = generator.epoch();
    do {
        SessionOutcome outcome = plan.play(generator);
        if (outcome == SessionOutcome::endless) {
            tally.endless = true;
            return;
        }
        tally.yes += outcome == SessionOutcome::yes;
        ++tally.done;
    } while (tally.done < kRepetitions && generator.epoch() == epoch);
}

void run_bound_simulator(py::handle simulator, const SimulatorArgs& args, SharedGenerator& generator, Tally& tally) {
    generator.hand_back();
    py::object answer = py::reinterpret_borrow<py::object>(simulator)(args.base_unit, args.initial_balance,
                                                                       args.goal, args.max_loss);
    tally.yes += python::eq(answer, py::str("yes"));
    ++tally.done;
}

// round(result * 100 / 1000, 2): the int product is exact, the true division
// is correctly rounded, as Python's.
py::object percentage(int yes, SharedGenerator& generator) {
    const double ratio = static_cast<double>(yes * 100) / kRepetitions;
    if (standard_round()) return py::float_(common::round2(ratio));
    generator.hand_back();
    return python::round2(py::float_(ratio));
}

}  // namespace

py::object estimate_goal_percentage(const SimulatorArgs& args, SharedGenerator& generator) {
    std::optional<SessionPlan> plan;  // made when the own simulator is first used
    Tally tally;
    while (tally.done < kRepetitions) {
        py::object simulator = python::global("Velmora_Simulator");
        if (is_own_function(simulator, "Velmora_Simulator")) {
            if (!plan) plan.emplace(args);
            run_own_sessions(*plan, generator, tally);
            if (tally.endless) return py::object();
        } else {
            run_bound_simulator(simulator, args, generator, tally);
        }
    }
    return percentage(tally.yes, generator);
}

}  // namespace velmora::analysis
