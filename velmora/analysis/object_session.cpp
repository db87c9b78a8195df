// The session on Python objects: any argument types, any `random`.
#include "velmora/analysis/session.hpp"

#include <cstdint>

#include "common/python/names.hpp"
#include "common/python/statements.hpp"
#include "velmora/endless/endless.hpp"

namespace velmora::analysis {

namespace python = common::python;

namespace {

void check_signals_now_and_then(std::uint64_t& spins) {
    // The low 12 bits are zero once every 4096 spins, so a long session stays interruptible
    // without a check on each spin.
    if ((++spins & 4095u) == 0 && PyErr_CheckSignals() < 0) throw py::error_already_set();
}

}  // namespace

// Starts fresh or takes over a native session midway; fibonacci must hold at least two numbers,
// and position must index one of them.
SessionOutcome play_objects(const SimulatorArgs& args, ObjectSession session) {
    const py::int_ one(1), thirteen(13), thirty_six(36);
    py::object balance = std::move(session.balance);
    std::vector<py::object>& fibonacci = session.fibonacci;
    std::size_t i = session.position;
    std::uint64_t spins = 0;
    for (;;) {
        // With initial_balance 100, max_loss 50 and unit 1, the first threshold is 50 + 13 = 63,
        // so losing that stake still leaves 50.
        py::object threshold = (args.initial_balance - args.max_loss) + (thirteen * args.base_unit) * fibonacci[i];
        if (!python::ge(balance, threshold)) break;
        if (!python::lt(balance, args.initial_balance + args.goal)) break;
        // Grouped differently from the threshold's product; with a float unit, regrouping either
        // could change the last bit.
        py::object bet_amount = (fibonacci[i] * args.base_unit) * thirteen;
        if (endless::is_zero_amount(bet_amount)) endless::refuse();
        // Looked up again on each spin, since Python code run in between may rebind it.
        py::object result = python::global("random").attr("randint")(0, 36);
        balance = balance - bet_amount;
        if (python::le(one, result) && python::le(result, thirteen)) {
            balance = balance + python::round2((thirty_six * fibonacci[i]) * args.base_unit);
            fibonacci.assign({one, one});
            i = 0;
        } else {
            if (i + 1 >= fibonacci.size()) {
                py::object next = fibonacci[fibonacci.size() - 1] + fibonacci[fibonacci.size() - 2];
                fibonacci.push_back(std::move(next));
            }
            ++i;
        }
        check_signals_now_and_then(spins);
    }
    return python::ge(balance, args.initial_balance + args.goal) ? SessionOutcome::yes : SessionOutcome::no;
}

}  // namespace velmora::analysis
