/*
 * Moves the state of a Python random generator into a native copy and back, so that draws on
 * either side continue one sequence. usable() must succeed first, since it fills the two
 * references that drawing and copying rely on. From mirror() until write_back() the Python object
 * lags behind the copy, so a draw through getrandbits in that span would repeat words already
 * used.
 */
#include "velmora/analysis/shared_generator.hpp"

#include "velmora/analysis/native_environment.hpp"

namespace velmora::analysis {

namespace {

// `_random.Random.<name>`, the C method under random.Random's Python layer.
py::object base_method(py::handle instance, const char* name) {
    // The Python layer's getstate wraps this state with a version and the cached gauss value; the
    // base type's method gives the flat tuple of words and position that read_state expects.
    auto* base = reinterpret_cast<PyObject*>(Py_TYPE(instance.ptr())->tp_base);
    return py::reinterpret_borrow<py::object>(base).attr(name);
}

[[noreturn]] void bad_state() {
    PyErr_SetString(PyExc_SystemError, "the random generator returned a state of unexpected form");
    throw py::error_already_set();
}

// The generator's state: 624 words and the position of the next one.
void read_state(py::handle instance, RouletteDraws& draws) {
    py::object state = base_method(instance, "getstate")(instance);
    if (!PyTuple_CheckExact(state.ptr()) || PyTuple_GET_SIZE(state.ptr()) != mt::kWords + 1) bad_state();
    std::uint32_t words[mt::kWords];
    std::uint64_t next_word = 0;
    for (int k = 0; k <= mt::kWords; ++k) {
        const std::uint64_t value = PyLong_AsUnsignedLongLong(PyTuple_GET_ITEM(state.ptr(), k));
        if (value == static_cast<std::uint64_t>(-1) && PyErr_Occurred()) throw py::error_already_set();
        if (k < mt::kWords) {
            if (value > 0xffffffffU) bad_state();
            words[k] = static_cast<std::uint32_t>(value);
        } else {
            // A position equal to kWords is valid: every word is used up and the next draw must
            // produce a new block.
            if (value > static_cast<std::uint64_t>(mt::kWords)) bad_state();
            next_word = value;
        }
    }
    draws.load(words, static_cast<int>(next_word));
}

void write_state(py::handle instance, const RouletteDraws& draws) {
    py::tuple state(mt::kWords + 1);
    const std::uint32_t* words = draws.words();
    for (int k = 0; k < mt::kWords; ++k) {
        PyObject* word = PyLong_FromUnsignedLongLong(words[k]);
        if (!word) throw py::error_already_set();
        PyTuple_SET_ITEM(state.ptr(), k, word);
    }
    PyObject* position = PyLong_FromLongLong(draws.next_word());
    if (!position) throw py::error_already_set();
    PyTuple_SET_ITEM(state.ptr(), mt::kWords, position);
    base_method(instance, "setstate")(instance, state);
}

}  // namespace

SharedGenerator::SharedGenerator(int direct_draws) : direct_left_(direct_draws) {}

SharedGenerator::~SharedGenerator() {
    // Reached early only by unwinding (an error, an interrupt). The Python
    // error then travels inside the C++ exception and is not pending, so the
    // state can still be written back through the interpreter.
    try {
        write_back();
    } catch (py::error_already_set& error) {
        error.discard_as_unraisable("writing back the random generator's state");
    } catch (...) {
    }
}

bool SharedGenerator::usable() {
    if (instance_) return true;
    py::object instance = standard_generator();
    if (!instance || !standard_round()) return false;
    // Fetched before instance_ is set: if the lookup throws, instance_ stays null and the next
    // call repeats the checks.
    getrandbits_ = instance.attr("getrandbits");
    instance_ = std::move(instance);
    return true;
}

void SharedGenerator::write_back() {
    if (!mirrored_) return;
    // Cleared before writing, so when hand_back() fails here the destructor does not try the same
    // write again.
    mirrored_ = false;
    write_state(instance_, *draws_);
}

void SharedGenerator::hand_back() {
    ++epoch_;
    write_back();
    // Dropped only after the write, which still needs the object.
    instance_ = py::object();
    getrandbits_ = py::object();
}

int SharedGenerator::draw_direct() {
    static PyObject* const six = PyLong_FromLongLong(6);  // a small int: immortal
    --direct_left_;
    for (;;) {
        PyObject* bits = PyObject_CallOneArg(getrandbits_.ptr(), six);
        if (!bits) return -1;
        const long long value = PyLong_AsLongLong(bits);
        Py_DECREF(bits);
        // Six bits give 0 to 63, and values from 37 up are drawn again, which keeps 0 to 36
        // equally likely: 50 then 12 returns 12, using two words but one direct draw.
        if (value < 37) return static_cast<int>(value);
    }
}

RouletteDraws& SharedGenerator::mirror() {
    if (!draws_) draws_ = std::make_unique<RouletteDraws>();
    if (!mirrored_) {
        read_state(instance_, *draws_);
        mirrored_ = true;
    }
    return *draws_;
}

}  // namespace velmora::analysis
