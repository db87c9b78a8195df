// The scheme as velmora_sim reads it from velmora_sim._odds: its tables and
// labels, and a session of the model stepped through given results.
#pragma once

#include <pybind11/pybind11.h>

#include "odds_core/scheme_model.hpp"

namespace odds {

// The settings dict of the module's functions.
Settings settings_from(const pybind11::dict& settings);

void bind_scheme(pybind11::module_& module);

}  // namespace odds
