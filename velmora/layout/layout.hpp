// The fixed betting layout of the Velmora scheme and the table-limit
// vocabulary, as the session's Python lists, built afresh for every live
// session. The engine settles and the placement clicks on them.
#pragma once

#include <pybind11/pybind11.h>

#include <cstdint>

namespace velmora::layout {

namespace py = pybind11;

// The result of a spin that cannot be read as an integer: in no region.
inline constexpr std::uint32_t NO_RESULT = 4294967295u;

struct Layout {
    py::list SPLITS;             // 11 pairs (n, n + 3), in click and settlement order
    py::list STRAIGHTS;          // every number of SPLITS, once, ascending (16)
    py::set STRAIGHT_SET;        // the same numbers, for membership tests
    py::list CORNER_TL_INDICES;  // corners by their top-left number
    py::dict MAX_INDEX;          // bet kind -> index into the host's table maximums
};

Layout build_layout();

}  // namespace velmora::layout
