#include "velmora/engine/layout.hpp"

#include <array>
#include <utility>

#include "common/scheme.hpp"
#include "common/python/names.hpp"

namespace velmora::engine {

namespace python = common::python;

namespace {

using common::scheme::kCornerTopLefts;
using common::scheme::kSplits;

constexpr std::array<const char*, 7> kLimitKinds = {
    "straight_up", "split", "street", "corner", "double_street", "dozen_or_column", "even_chance"};

}  // namespace

Layout build_layout() {
    Layout layout;
    for (auto [low, high] : kSplits) layout.SPLITS.append(py::make_tuple(low, high));

    // The straight-ups are whatever numbers the splits cover: gathered into a
    // set and sorted, so the two can never disagree.
    py::set covered;
    for (auto [low, high] : kSplits) {
        covered.add(py::int_(low));
        covered.add(py::int_(high));
    }
    layout.STRAIGHTS = python::builtin("sorted")(covered);
    layout.STRAIGHT_SET = py::set(layout.STRAIGHTS);

    for (int top_left : kCornerTopLefts) layout.CORNER_TL_INDICES.append(top_left);
    for (std::size_t i = 0; i < kLimitKinds.size(); ++i) layout.MAX_INDEX[kLimitKinds[i]] = py::int_(i);
    return layout;
}

}  // namespace velmora::engine
