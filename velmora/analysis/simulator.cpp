// Velmora_Simulator: one simulated session, "yes" when it reaches the goal.
#include "velmora/analysis/analysis.hpp"
#include "velmora/analysis/session.hpp"
#include "velmora/endless/endless.hpp"

namespace velmora::analysis {

namespace {

// A single session is usually short: its first spins are drawn through the
// generator's getrandbits, and only a long session copies the state.
constexpr int kDirectDraws = 512;

}  // namespace

py::object velmora_simulator(py::handle base_unit, py::handle initial_balance, py::handle goal,
                             py::handle max_loss) {
    SharedGenerator generator(kDirectDraws);
    SessionOutcome outcome = SessionPlan({base_unit, initial_balance, goal, max_loss}).play(generator);
    generator.hand_back();
    if (outcome == SessionOutcome::endless) endless::refuse();
    return py::str(outcome == SessionOutcome::yes ? "yes" : "no");
}

}  // namespace velmora::analysis
