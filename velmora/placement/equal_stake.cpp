// The same stake on all 31 regions at once, as the host's optimiser plans it.
//
//     def place_combined_regions_equal_optimized(per_area_amt):
//         a = round(per_area_amt, 2)
//         if a <= 0: return
//         regions = ([("split", p) for p in SPLITS] + [("straight", n) for n in STRAIGHTS]
//                    + [("corner", tl) for tl in CORNER_TL_INDICES])
//         K = len(regions); T = round(a * K, 2)
//         if K == 0 or T <= 0: return
//         res = Kestrova.optimize_bet_placement(casino, table, currency, K, T, version)
//         if res == "Old way":
//             place_splits_oldway(a, SPLITS); place_straights_oldway(a, STRAIGHTS)
//             place_corners_oldway(a, CORNER_TL_INDICES); return
//         bets, doubles = res
//         for i in range(len(bets)):
//             if bets[i] != 0:
//                 select chip bets[i]; click every region, 0.05 s after each
//             if doubles[i] != 0:
//                 for _ in range(doubles[i]):
//                     time.sleep(0.5 if casino == "Stake_us" else 0.2)
//                     Kestrova.click_at_double(casino, table, initial_balance, version)
//
// Layer i's chips are doubled by its own presses and those of every later
// layer; building a plan that comes to `a` per region is the optimiser's work.
#include "velmora/placement/placement.hpp"

#include "common/python/statements.hpp"

namespace velmora::placement {

namespace python = common::python;

namespace {

constexpr double kClickPause = 0.05;
constexpr double kDoublePause = 0.2;
constexpr double kDoublePauseStakeUs = 0.5;  // that casino's double control needs longer

py::list all_regions(const layout::Layout& layout) {
    py::list regions;
    for (py::handle pair : layout.SPLITS) regions.append(py::make_tuple("split", pair));
    for (py::handle number : layout.STRAIGHTS) regions.append(py::make_tuple("straight", number));
    for (py::handle top_left : layout.CORNER_TL_INDICES) regions.append(py::make_tuple("corner", top_left));
    return regions;
}

}  // namespace

void RegionPlacer::click_region(py::handle kind, py::handle payload) const {
    if (python::eq(kind, py::str("split"))) {
        host_.click_on_cheval(python::item(payload, 0), python::item(payload, 1));
    } else if (python::eq(kind, py::str("straight"))) {
        host_.click_on_number(payload);
    } else {
        host_.click_on_square(payload);
    }
}

void RegionPlacer::press_double() const {
    host_.sleep(python::eq(host_.casino(), py::str("Stake_us")) ? kDoublePauseStakeUs : kDoublePause);
    host_.click_at_double(initial_balance_);
}

void RegionPlacer::place_combined_regions_equal_optimized(py::handle per_area_amt) const {
    py::object a = python::round2(per_area_amt);
    if (python::le(a, py::int_(0))) return;
    py::list regions = all_regions(layout_);
    py::int_ K(py::len(regions));
    py::object T = python::round2(a * K);
    if (python::eq(K, py::int_(0)) || python::le(T, py::int_(0))) return;

    py::object res = host_.optimize_bet_placement(K, T);
    if (python::eq(res, py::str("Old way"))) {
        place_splits_oldway(a, layout_.SPLITS);
        place_straights_oldway(a, layout_.STRAIGHTS);
        place_corners_oldway(a, layout_.CORNER_TL_INDICES);
        return;
    }
    auto [bets, doubles] = python::unpack<2>(res);
    const Py_ssize_t layers = py::len(bets);
    py::object range = python::builtin("range");
    for (Py_ssize_t i = 0; i < layers; ++i) {
        py::object layer_chip = python::item(bets, i);
        if (python::ne(layer_chip, py::int_(0))) {
            select_chip(layer_chip);
            for (py::handle region : regions) {
                auto [kind, payload] = python::unpack<2>(region);
                click_region(kind, payload);
                host_.sleep(kClickPause);
            }
        }
        py::object presses = python::item(doubles, i);
        if (python::ne(presses, py::int_(0))) {
            for (py::handle press : range(presses)) {
                (void)press;
                press_double();
            }
        }
    }
}

}  // namespace velmora::placement
