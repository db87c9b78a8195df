// The session's own "[VL] ..." lines: literal texts and the texts of values
// (str() or format()), joined in the order given and printed with the
// built-in print.
#pragma once

#include <pybind11/pybind11.h>

#include <initializer_list>

#include "common/python/statements.hpp"

namespace velmora::engine {

inline void log_line(std::initializer_list<pybind11::handle> pieces) {
    common::python::print_line(common::python::join(pieces));
}

}  // namespace velmora::engine
