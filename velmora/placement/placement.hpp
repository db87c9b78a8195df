// Bet placement: turning a stake per region into chip selections and
// clicks on the host's table.
//
//     place_splits_oldway(per_amt, pairs)                    per region, chip by chip
//     place_straights_oldway(per_amt, nums)                  (the same)
//     place_corners_oldway(per_amt, tl_indices)              (the same)
//     place_combined_regions_equal_optimized(per_area_amt)   all 31 regions, by the host's plan
//     place_dummy_coin()                                     a chip on black, taken back
//
// The operations belong to one running session: they read its table (the
// host object), its layout, its initial balance and its current balance at
// the moment of each click.
#pragma once

#include <pybind11/pybind11.h>

#include "velmora/host/host.hpp"
#include "velmora/layout/layout.hpp"

namespace velmora::placement {

namespace py = pybind11;

class RegionPlacer {
public:
    RegionPlacer(const host::Host& host, const layout::Layout& layout, const py::object& initial_balance,
              const py::object& balance)
        : host_(host), layout_(layout), initial_balance_(initial_balance), balance_(balance) {}

    void place_splits_oldway(py::handle per_amt, py::handle pairs) const;
    void place_straights_oldway(py::handle per_amt, py::handle nums) const;
    void place_corners_oldway(py::handle per_amt, py::handle tl_indices) const;
    void place_combined_regions_equal_optimized(py::handle per_area_amt) const;
    void place_dummy_coin() const;

private:
    template <typename PrepareClick>
    void place_group(py::handle per_amt, py::handle regions, PrepareClick&& prepare_click) const;
    void select_chip(py::handle chip) const;
    void click_region(py::handle kind, py::handle payload) const;
    void press_double() const;

    const host::Host& host_;
    const layout::Layout& layout_;
    const py::object& initial_balance_;  // the session's, rounded at its start
    const py::object& balance_;          // the session's, as it stands
};

}  // namespace velmora::placement
