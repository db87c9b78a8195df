// Velmora_Strategy: one live session on the host's table.
#pragma once

#include <pybind11/pybind11.h>

namespace velmora::engine {

namespace py = pybind11;

// The eleven arguments of Velmora_Strategy, as the host passed them.
struct StrategyArgs {
    py::object casino;
    py::object table;
    py::object currency;
    py::object base_unit;
    py::object initial_balance;
    py::object goal;
    py::object max_loss;
    py::object number;
    py::object to_addr;
    py::object version;
    py::object liveStats;
};

extern const char kStrategyDoc[];

// Plays the session to its end and reports it through the host.
void velmora_strategy(const StrategyArgs& args);

}  // namespace velmora::engine
