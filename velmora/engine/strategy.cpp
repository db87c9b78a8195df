#include "velmora/engine/strategy.hpp"

#include "velmora/settings/settings.hpp"

namespace velmora::engine {

const char kStrategyDoc[] = "Velmora roulette strategy (live session).";

void velmora_strategy(const SessionArgs& args) {
    settings::SessionSettings settings = settings::session_settings(args.number);
    (void)settings;
    PyErr_SetString(PyExc_NotImplementedError, "the live session is not built yet");
    throw py::error_already_set();
}

}  // namespace velmora::engine
