#include "velmora/module/namespace.hpp"

namespace velmora::ns {

namespace {

struct ModuleState {
    PyObject* module = nullptr;    // strong reference, set by execution
    PyObject* builtins = nullptr;  // strong reference to the builtins module
};

ModuleState& state() {
    static ModuleState instance;
    return instance;
}

// As the interpreter raises it for an unbound global: this text, and the
// name in the exception's `name` attribute, which tracebacks use for their
// "Did you mean" suggestion.
[[noreturn]] void raise_name_error(const char* name) {
    PyErr_Format(PyExc_NameError, "name '%.200s' is not defined", name);
    PyObject* error = PyErr_GetRaisedException();
    PyObject* text = PyUnicode_FromString(name);
    if (!text || PyObject_SetAttrString(error, "name", text) < 0) PyErr_Clear();
    Py_XDECREF(text);
    PyErr_SetRaisedException(error);
    throw py::error_already_set();
}

}  // namespace

void attach(PyObject* module) {
    Py_XSETREF(state().module, Py_NewRef(module));
    if (!state().builtins) state().builtins = PyImport_ImportModule("builtins");
    if (!state().builtins) throw py::error_already_set();
}

void detach() { Py_CLEAR(state().module); }

py::object builtin(const char* name) {
    PyObject* builtins = state().builtins;
    if (!builtins) raise_name_error(name);
    PyObject* value = PyObject_GetAttrString(builtins, name);
    if (!value) {
        if (!PyErr_ExceptionMatches(PyExc_AttributeError)) throw py::error_already_set();
        PyErr_Clear();
        raise_name_error(name);
    }
    return py::reinterpret_steal<py::object>(value);
}

py::object global(const char* name) {
    PyObject* module = state().module;
    if (module) {
        PyObject* dict = PyModule_GetDict(module);  // borrowed, never fails for a module
        py::object key = py::reinterpret_steal<py::object>(PyUnicode_InternFromString(name));
        if (!key) throw py::error_already_set();
        PyObject* value = PyDict_GetItemWithError(dict, key.ptr());  // borrowed
        if (value) return py::reinterpret_borrow<py::object>(value);
        if (PyErr_Occurred()) throw py::error_already_set();
    }
    return builtin(name);
}

}  // namespace velmora::ns
