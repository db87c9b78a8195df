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
#include "velmora/placement/placement.hpp"

#include "common/python/ordinary_errors.hpp"
#include "common/python/statements.hpp"

namespace velmora::placement {

namespace python = common::python;

namespace {

constexpr double kFallbackChip = 0.01;
constexpr double kUndoPause = 0.1;

}  // namespace

void RegionPlacer::place_dummy_coin() const {
    python::swallow_ordinary([&] {
        py::object units = host_.get_base_units();
        py::object min_chip = python::truthy(units) ? python::builtin("min")(units) : py::float_(kFallbackChip);
        select_chip(min_chip);
        host_.click_on_black();
        host_.sleep(kUndoPause);
        host_.click_at_undo(balance_, initial_balance_);
    });
}

}  // namespace velmora::placement
