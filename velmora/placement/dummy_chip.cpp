// While the session waits for its run of misses, each open round still gets
// a chip: the smallest one on black, taken straight back with undo, so that
// nothing stays staked.
//
//     def place_dummy_coin():
//         try:
//             units = Kestrova.get_base_units(casino, table, currency)
//             min_chip = min(units) if units else 0.01
//             Kestrova.click_at_base_unit(casino, table, currency, min_chip, balance, initial_balance, version)
//             Kestrova.click_on_black(casino, table)
//             time.sleep(0.1)
//             Kestrova.click_at_undo(casino, table, balance, initial_balance)
//         except Exception:
//             pass
#include "velmora/engine/session.hpp"
#include "velmora/host/host.hpp"
#include "common/python/ordinary_errors.hpp"
#include "common/python/statements.hpp"

namespace velmora::engine {

namespace python = common::python;

namespace {

constexpr double kFallbackChip = 0.01;
constexpr double kUndoPause = 0.1;

}  // namespace

void Session::place_dummy_coin() {
    python::swallow_ordinary([&] {
        py::object units = host::kestrova("get_base_units", args_.casino, args_.table, args_.currency);
        py::object min_chip = python::truthy(units) ? python::builtin("min")(units) : py::float_(kFallbackChip);
        select_chip(min_chip);
        table_call("click_on_black");
        pause(kUndoPause);
        host::kestrova("click_at_undo", args_.casino, args_.table, state_.balance, args_.initial_balance);
    });
}

}  // namespace velmora::engine
