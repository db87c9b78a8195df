// The one way native code returns to the interpreter.
//
// Python errors travel through the C++ code as pybind11::error_already_set,
// which holds the original exception object (traceback included); at the
// boundary it is put back unchanged. Nothing else may leave a module
// function: a C++ exception escaping into the interpreter would abort the
// host process.
#pragma once

#include <pybind11/pybind11.h>

#include <exception>
#include <new>

namespace common {

// Runs `body`; true when it returned, false with the Python error set when
// it threw.
template <typename Body>
bool run_at_boundary(Body&& body) noexcept {
    try {
        body();
        return true;
    } catch (pybind11::error_already_set& error) {
        error.restore();
    } catch (const std::bad_alloc&) {
        PyErr_NoMemory();
    } catch (const std::exception& error) {
        PyErr_SetString(PyExc_SystemError, error.what());
    } catch (...) {
        PyErr_SetString(PyExc_SystemError, "unexpected native error");
    }
    return false;
}

// A module function's result: `body()` (a new reference), or null with the
// Python error set.
template <typename Body>
PyObject* python_boundary(Body&& body) noexcept {
    PyObject* result = nullptr;
    return run_at_boundary([&] { result = body(); }) ? result : nullptr;
}

}  // namespace common
