// The call layer to the host: every Kestrova operation, the Vistrel chart and
// the standard services the session paces itself with.
//
// Each call looks the host module up in Velmora's namespace at that moment,
// gets the operation by name and calls it with positional arguments. The
// result comes back as the Python object the host returned; an error raised
// by the host propagates unchanged (same exception object, traceback kept).
#pragma once

#include <pybind11/pybind11.h>

#include <utility>

#include "common/python/names.hpp"

namespace velmora::host {

namespace python = common::python;

namespace py = pybind11;

// Kestrova.<operation>(args...)
template <typename... Args>
py::object kestrova(const char* operation, Args&&... args) {
    py::object operation_object = python::global("Kestrova").attr(operation);
    return operation_object(std::forward<Args>(args)...);
}

// Kestrova.<operation>(*args), for argument lists prepared ahead of the call.
inline py::object kestrova_with(const char* operation, const py::tuple& args) {
    py::object operation_object = python::global("Kestrova").attr(operation);
    PyObject* result = PyObject_Call(operation_object.ptr(), args.ptr(), nullptr);
    if (!result) throw py::error_already_set();
    return py::reinterpret_steal<py::object>(result);
}

// Kestrova.send_email(11 values..., from_addr=sender)
template <typename... Args>
py::object send_email(py::handle sender, Args&&... args) {
    static_assert(sizeof...(Args) == 11, "the e-mail report takes eleven values");
    py::object operation = python::global("Kestrova").attr("send_email");
    return operation(std::forward<Args>(args)..., py::arg("from_addr") = sender);
}

// Vistrel.VistrelPlot(title, label, icon, initial_balance): the chart window.
inline py::object vistrel_plot(const char* title, py::handle label, const char* icon, py::handle initial_balance) {
    py::object plot = python::global("Vistrel").attr("VistrelPlot");
    return plot(title, label, icon, initial_balance);
}

// <chart window>.<operation>(args...), on the window VistrelPlot returned.
template <typename... Args>
py::object chart(const py::object& window, const char* operation, Args&&... args) {
    py::object operation_object = window.attr(operation);
    return operation_object(std::forward<Args>(args)...);
}

// time.sleep(seconds), with `time` as bound on the module.
template <typename Seconds>
void sleep(Seconds seconds) {
    py::object sleep_function = python::global("time").attr("sleep");
    sleep_function(seconds);
}

// time.time()
inline py::object now() { return python::global("time").attr("time")(); }

}  // namespace velmora::host
