// `try: ... except Exception: ...`, written once.
//
//     try:
//         body()
//     except Exception as error:
//         on_error(error)
//
// Ordinary errors are the `Exception` family; interrupts and exit requests
// (KeyboardInterrupt, SystemExit: BaseException only) pass through, as they
// do in Python. A C++ allocation failure inside the body counts as the
// MemoryError Python would have raised there.
#pragma once

#include <pybind11/pybind11.h>

#include <new>

#include "common/python/handling.hpp"

namespace common::python {

namespace py = pybind11;

inline bool is_ordinary(py::error_already_set& error) { return error.matches(PyExc_Exception); }

template <typename Body, typename Handler>
void catch_ordinary(Body&& body, Handler&& on_error) {
    try {
        try {
            body();
        } catch (const std::bad_alloc&) {
            PyErr_NoMemory();
            throw py::error_already_set();
        }
    } catch (py::error_already_set& error) {
        if (!is_ordinary(error)) throw;
        Handling handling(error);
        on_error(error);
    }
}

// `try: body() except Exception: pass`; true when the body completed.
template <typename Body>
bool swallow_ordinary(Body&& body) {
    bool completed = false;
    catch_ordinary(
        [&] {
            body();
            completed = true;
        },
        [](py::error_already_set&) {});
    return completed;
}

}  // namespace common::python
