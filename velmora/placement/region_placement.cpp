// Per-region placement: one stake on every region of one group, chip by chip.
//
//     def place_splits_oldway(per_amt, pairs):
//         a = round(per_amt, 2)
//         if a <= 0 or not pairs:
//             return
//         unit_counts = Kestrova.find_best_combination(casino, table, currency, a, version)
//         for bu, cnt in unit_counts.items():
//             Kestrova.click_at_base_unit(casino, table, currency, bu, balance, initial_balance, version)
//             for a1, b1 in pairs:
//                 for _ in range(cnt):
//                     Kestrova.click_on_cheval(casino, table, a1, b1)
//                     time.sleep(0.05)
//
// Straights (click_on_number) and corners (click_on_square) differ only in
// the click. The order is chip-major: every region gets all chips of one
// value before the next value is selected.
#include "velmora/engine/session.hpp"
#include "velmora/host/host.hpp"
#include "common/python/statements.hpp"

namespace velmora::engine {

namespace python = common::python;

namespace {

constexpr double kClickPause = 0.05;

}  // namespace

void Session::select_chip(py::handle chip) {
    host::kestrova("click_at_base_unit", args_.casino, args_.table, args_.currency, chip, state_.balance,
                   args_.initial_balance, args_.version);
}

// `region_args` turns one entry of the region list into the click's
// arguments after (casino, table); it runs before the chip count is read,
// as the Python loop unpacks each pair before repeating its click.
template <typename RegionArgs>
void Session::place_group(py::handle per_amt, py::handle regions, const char* click, RegionArgs&& region_args) {
    py::object a = python::round2(per_amt);
    if (python::le(a, py::int_(0)) || !python::truthy(regions)) return;
    py::object unit_counts =
        host::kestrova("find_best_combination", args_.casino, args_.table, args_.currency, a, args_.version);
    py::object range = python::builtin("range");
    for (py::handle item : unit_counts.attr("items")()) {
        auto [bu, cnt] = python::unpack<2>(item);
        select_chip(bu);
        for (py::handle region : regions) {
            py::tuple click_args = region_args(region);
            for (py::handle repeat : range(cnt)) {
                (void)repeat;
                host::kestrova_with(click, click_args);
                pause(kClickPause);
            }
        }
    }
}

void Session::place_splits_oldway(py::handle per_amt, py::handle pairs) {
    place_group(per_amt, pairs, "click_on_cheval", [&](py::handle pair) {
        auto [a1, b1] = python::unpack<2>(pair);
        return py::make_tuple(args_.casino, args_.table, a1, b1);
    });
}

void Session::place_straights_oldway(py::handle per_amt, py::handle nums) {
    place_group(per_amt, nums, "click_on_number",
                [&](py::handle nb) { return py::make_tuple(args_.casino, args_.table, nb); });
}

void Session::place_corners_oldway(py::handle per_amt, py::handle tl_indices) {
    place_group(per_amt, tl_indices, "click_on_square",
                [&](py::handle tl) { return py::make_tuple(args_.casino, args_.table, tl); });
}

}  // namespace velmora::engine
