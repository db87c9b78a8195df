#include "velmora/layout/layout.hpp"

#include "common/python/names.hpp"
#include "common/scheme.hpp"

namespace velmora::layout {

namespace python = common::python;
namespace scheme = common::scheme;

Layout build_layout() {
    Layout layout;
    for (auto [low, high] : scheme::kSplits) layout.SPLITS.append(py::make_tuple(low, high));

    // The straight-ups are whatever numbers the splits cover: gathered into a
    // set and sorted, so the two can never disagree.
    py::set covered;
    for (auto [low, high] : scheme::kSplits) {
        covered.add(py::int_(low));
        covered.add(py::int_(high));
    }
    layout.STRAIGHTS = python::builtin("sorted")(covered);
    layout.STRAIGHT_SET = py::set(layout.STRAIGHTS);

    for (int top_left : scheme::kCornerTopLefts) layout.CORNER_TL_INDICES.append(top_left);
    for (std::size_t i = 0; i < scheme::kLimitKindNames.size(); ++i) {
        layout.MAX_INDEX[scheme::kLimitKindNames[i]] = py::int_(i);
    }
    return layout;
}

}  // namespace velmora::layout
