// The shared Python generator, mirrored natively for the length of one
// public call.
//
// While the standard generator is in use (native_environment.hpp) and no
// Python code runs, spins are drawn from a native copy of its state: read
// once through `_random.Random.getstate`, advanced here, written back through
// `setstate`. Before anything that may run Python code the state is handed
// back, so Python always sees the draws made so far, also when an interrupt
// or an error ends the call.
//
// A call that expects few spins (a single session) first draws through the
// generator's own getrandbits, one C call per word; only a longer run pays
// for the copy.
#pragma once

#include <pybind11/pybind11.h>

#include <memory>

#include "velmora/analysis/roulette_draws.hpp"

namespace velmora::analysis {

namespace py = pybind11;

class SharedGenerator {
public:
    // `direct_draws`: spins drawn through getrandbits before the copy is made.
    explicit SharedGenerator(int direct_draws);
    ~SharedGenerator();
    SharedGenerator(const SharedGenerator&) = delete;
    SharedGenerator& operator=(const SharedGenerator&) = delete;

    // True when draws may come from here: the module's `random.randint` and
    // the built-in `round` are the standard ones (checked once until the
    // next hand_back). Raises NameError when the module has no `random`.
    bool usable();

    // Writes the native state back and forgets what was recognised; called
    // before Python code may run (Python code may rebind or reseed).
    void hand_back();

    // Counts the hand-backs: a caller that sees it unchanged knows no Python
    // code ran in between.
    unsigned epoch() const { return epoch_; }

    // Spins still to be drawn through getrandbits.
    int direct_left() const { return direct_left_; }

    // One spin through getrandbits; only while direct_left() > 0 and usable().
    // Negative with a Python error set when the call fails.
    int draw_direct();

    // The native copy, made on first use; only when usable().
    RouletteDraws& mirror();

private:
    void write_back();

    py::object instance_;     // the recognised random.Random, or null
    py::object getrandbits_;  // its bound getrandbits
    std::unique_ptr<RouletteDraws> draws_;
    bool mirrored_ = false;
    int direct_left_;
    unsigned epoch_ = 0;
};

// Draw sources for run_spins.
struct DirectDraws {
    SharedGenerator& generator;
    int next() { return generator.direct_left() > 0 ? generator.draw_direct() : -1; }
};

struct MirroredDraws {
    RouletteDraws& draws;
    // A pending signal (Ctrl-C) is looked at once per prepared block, a few
    // hundred spins; its handler runs there and an exception stops the loop.
    int next() {
        if (draws.empty()) {
            if (PyErr_CheckSignals() < 0) return -1;
            draws.refill();
        }
        return draws.take();
    }
};

}  // namespace velmora::analysis
