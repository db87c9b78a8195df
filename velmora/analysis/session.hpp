// One simulated session of the fixed model, for the analysis tools.
//
//     balance = initial_balance; fibonacci = [1, 1]; i = 0
//     while (balance >= (initial_balance - max_loss) + (13 * base_unit) * fibonacci[i]
//            and balance < initial_balance + goal):
//         bet_amount = (fibonacci[i] * base_unit) * 13
//         result = random.randint(0, 36)
//         balance = balance - bet_amount
//         if 1 <= result <= 13:
//             balance = balance + round(36 * fibonacci[i] * base_unit, 2)
//             fibonacci = [1, 1]; i = 0
//         else:
//             if i + 1 >= len(fibonacci):
//                 fibonacci.append(fibonacci[-1] + fibonacci[-2])
//             i += 1
//     return "yes" if balance >= initial_balance + goal else "no"
//
// A zero stake is refused instead of looping for ever: when the loop is
// entered with a bet_amount of 0 (an int or float unit of 0), the balance
// could never move.
#pragma once

#include <pybind11/pybind11.h>

#include <optional>
#include <vector>

#include "velmora/analysis/session_tables.hpp"
#include "velmora/analysis/shared_generator.hpp"

namespace velmora::analysis {

namespace py = pybind11;

struct SimulatorArgs {
    py::handle base_unit, initial_balance, goal, max_loss;
};

enum class SessionOutcome { yes, no, endless };

// The state of a session held as Python objects.
struct ObjectSession {
    py::object balance;
    std::vector<py::object> fibonacci;  // ints
    std::size_t position;
};

// Plays on with Python's own arithmetic and the module's `random.randint`,
// exactly as the model's Python text does; the generator must be handed back.
SessionOutcome play_objects(const SimulatorArgs& args, ObjectSession session);

// The sessions of one set of arguments: native where provably identical.
class SessionPlan {
public:
    explicit SessionPlan(const SimulatorArgs& args);
    SessionOutcome play(SharedGenerator& generator);

private:
    SimulatorArgs args_;
    std::optional<SessionTables> tables_;
};

}  // namespace velmora::analysis
