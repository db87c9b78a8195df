// The body of an `except ... as error:` block.
//
//     try:
//         ...
//     except BaseException as error:
//         handler()          # an error raised here gets `error` as its __context__
//
// Native code catches a Python error as a C++ exception, and by then the
// interpreter no longer knows that error is being handled. While a
// `Handling` guard lives, it does again: an exception raised inside the
// handler is chained to the one caught, exactly as Python chains it.
#pragma once

#include <pybind11/pybind11.h>

namespace common::python {

namespace py = pybind11;

class Handling {
public:
    explicit Handling(py::handle error) : previous_(PyErr_GetHandledException()) {
        PyErr_SetHandledException(error.ptr());
    }
    explicit Handling(py::error_already_set& error) : Handling(error.value()) {}
    ~Handling() {
        PyErr_SetHandledException(previous_);
        Py_XDECREF(previous_);
    }
    Handling(const Handling&) = delete;
    Handling& operator=(const Handling&) = delete;

private:
    PyObject* previous_;  // the exception handled around us, or null
};

}  // namespace common::python
