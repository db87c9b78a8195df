// The state of an extension module that can exist once per process, and
// its creation and execution slots.
//
// Creation makes the module object once and serves the first interpreter
// only (another interpreter gets ImportError); a later creation request
// returns the same object. Execution happens once: executing that object
// again does nothing, executing another object raises RuntimeError. A failed
// execution is forgotten, so a later import starts afresh.
//
// The executed module is also the namespace in which the module's code
// looks its global names up (names.hpp), so it is recorded in one place.
#pragma once

#include <pybind11/pybind11.h>

#include <cstdint>

#include "common/boundary.hpp"

namespace common::python {

namespace py = pybind11;

struct ModuleState {
    const char* name;                     // the import name, for messages
    std::int64_t interpreter = -1;        // the one interpreter served (-1: none yet)
    PyObject* module = nullptr;           // strong: the executed module, its namespace the globals
    PyObject* builtins = nullptr;         // strong: the interpreter's builtins module
};

// The one state of the extension module being built: each module defines
// this accessor once, in the file that creates it (velmora_module.cpp,
// plinthor_module.cpp).
ModuleState& module_state();

// `module.<name> = value`
inline void bind_global(py::handle module, const char* name, py::handle value) {
    if (PyModule_AddObjectRef(module.ptr(), name, value.ptr()) < 0) throw py::error_already_set();
}

namespace detail {

inline bool serves_this_interpreter(ModuleState& state) {
    std::int64_t current = PyInterpreterState_GetID(PyInterpreterState_Get());
    if (current == -1) return false;
    if (state.interpreter == -1) state.interpreter = current;
    if (state.interpreter == current) return true;
    PyErr_SetString(PyExc_ImportError,
                    "Interpreter change detected - this module can only be loaded into one interpreter per process.");
    return false;
}

}  // namespace detail

// The Py_mod_create slot.
inline PyObject* create_module(PyObject* spec, PyModuleDef*) {
    ModuleState& state = module_state();
    if (!detail::serves_this_interpreter(state)) return nullptr;
    if (state.module) return Py_NewRef(state.module);
    PyObject* name = PyObject_GetAttrString(spec, "name");
    if (!name) return nullptr;
    PyObject* module = PyModule_NewObject(name);
    Py_DECREF(name);
    return module;
}

// The Py_mod_exec slot's frame: `body(module)` fills the namespace. The
// module is recorded before the body runs, so that a nested execution on
// another object, from code the body runs, is refused like any later one.
// Returns 0, or -1 with the error set.
template <typename Body>
int execute_module(PyObject* module, Body&& body) {
    ModuleState& state = module_state();
    if (state.module) {
        if (state.module == module) return 0;
        PyErr_Format(PyExc_RuntimeError,
                     "Module '%s' has already been imported. Re-initialisation is not supported.", state.name);
        return -1;
    }
    state.module = Py_NewRef(module);
    bool done = run_at_boundary([&] {
        if (!state.builtins) state.builtins = PyImport_ImportModule("builtins");
        if (!state.builtins) throw py::error_already_set();
        body(py::reinterpret_borrow<py::module_>(module));
    });
    if (done) return 0;
    Py_CLEAR(state.module);
    return -1;
}

namespace detail {

template <auto fill_namespace>
int exec_slot(PyObject* module) {
    return execute_module(module, fill_namespace);
}

template <auto fill_namespace>
inline PyModuleDef_Slot slots[] = {
    {Py_mod_create, reinterpret_cast<void*>(create_module)},
    {Py_mod_exec, reinterpret_cast<void*>(exec_slot<fill_namespace>)},
    {0, nullptr},
};

}  // namespace detail

// The definition of a module whose execution is `fill_namespace(module)`.
// No docstring and no per-module state (the namespace is the state); no
// method table either: the execution binds the functions in their place
// among the other names.
template <auto fill_namespace>
PyModuleDef module_definition(const char* name) {
    return {PyModuleDef_HEAD_INIT, name, nullptr, 0, nullptr, detail::slots<fill_namespace>,
            nullptr, nullptr, nullptr};
}

}  // namespace common::python
