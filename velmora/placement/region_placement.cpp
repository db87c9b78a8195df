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
#include "velmora/placement/placement.hpp"

#include <array>

#include "common/python/statements.hpp"

namespace velmora::placement {

namespace python = common::python;

namespace {

constexpr double kClickPause = 0.05;

}  // namespace

void RegionPlacer::select_chip(py::handle chip) const { host_.click_at_base_unit(chip, balance_, initial_balance_); }

// `prepare_click` turns one entry of the region list into its click; it
// runs before the chip count is read, as the Python loop unpacks each pair
// before repeating its click.
template <typename PrepareClick>
void RegionPlacer::place_group(py::handle per_amt, py::handle regions, PrepareClick&& prepare_click) const {
    py::object a = python::round2(per_amt);
    if (python::le(a, py::int_(0)) || !python::truthy(regions)) return;
    py::object unit_counts = host_.find_best_combination(a);
    py::object range = python::builtin("range");
    for (py::handle item : unit_counts.attr("items")()) {
        auto [bu, cnt] = python::unpack<2>(item);
        select_chip(bu);
        for (py::handle region : regions) {
            auto click = prepare_click(region);
            for (py::handle repeat : range(cnt)) {
                (void)repeat;
                click();
                host_.sleep(kClickPause);
            }
        }
    }
}

void RegionPlacer::place_splits_oldway(py::handle per_amt, py::handle pairs) const {
    place_group(per_amt, pairs, [&](py::handle pair) {
        std::array<py::object, 2> numbers = python::unpack<2>(pair);  // a1, b1
        return [&, numbers] { host_.click_on_cheval(numbers[0], numbers[1]); };
    });
}

void RegionPlacer::place_straights_oldway(py::handle per_amt, py::handle nums) const {
    place_group(per_amt, nums, [&](py::handle nb) { return [&, nb] { host_.click_on_number(nb); }; });
}

void RegionPlacer::place_corners_oldway(py::handle per_amt, py::handle tl_indices) const {
    place_group(per_amt, tl_indices, [&](py::handle tl) { return [&, tl] { host_.click_on_square(tl); }; });
}

}  // namespace velmora::placement
