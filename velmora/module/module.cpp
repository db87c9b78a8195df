// The extension module `Velmora`: creation and execution.
//
// What importing it does, in Python terms:
//
//     import Kestrova
//     import time
//     import random
//     import Vistrel
//     import os
//     import tkinter as tk
//     import json
//     from datetime import datetime
//     from tkinter import simpledialog
//     test = 0
//     def read_data_from_file(file_path): ...
//     def process_velmora_data(data): ...
//     def Velmora_Strategy(casino, table, currency, base_unit, initial_balance,
//                          goal, max_loss, number, to_addr, version, liveStats): ...
//     def Velmora_Simulator(base_unit, initial_balance, goal, max_loss): ...
//     def Velmora_Percentage(base_unit, initial_balance, goal, max_loss): ...
//     def Velmora_Optimal_Base_Unit(casino, table, currency, initial_balance, goal, max_loss): ...
//
// The module object is made once per process and serves one interpreter;
// it is executed once. A failed execution (typically a host module that
// cannot be imported) leaves nothing behind, so a later import starts afresh.
#include <Python.h>

#include "velmora/module/functions.hpp"
#include "velmora/module/namespace.hpp"

namespace velmora::module {

namespace {

int64_t& owner_interpreter() {
    static int64_t id = -1;
    return id;
}

// The process serves the first interpreter that creates the module.
bool check_single_interpreter() {
    int64_t current = PyInterpreterState_GetID(PyInterpreterState_Get());
    if (current == -1) return false;
    if (owner_interpreter() == -1) {
        owner_interpreter() = current;
        return true;
    }
    if (owner_interpreter() != current) {
        PyErr_SetString(PyExc_ImportError,
                        "Interpreter change detected - this module can only be loaded into one interpreter per process.");
        return false;
    }
    return true;
}

PyObject* create(PyObject* spec, PyModuleDef*) {
    if (!check_single_interpreter()) return nullptr;
    if (PyObject* existing = ns::module_object()) return Py_NewRef(existing);
    PyObject* name = PyObject_GetAttrString(spec, "name");
    if (!name) return nullptr;
    PyObject* module = PyModule_NewObject(name);
    Py_DECREF(name);
    return module;
}

// Binds `value` (a new reference, or null after a failure) under `name`.
int add_owned(PyObject* module, const char* name, PyObject* value) {
    if (!value) return -1;
    int result = PyModule_AddObjectRef(module, name, value);
    Py_DECREF(value);
    return result;
}

int bind_import(PyObject* module, const char* as, const char* module_name, const char* attribute = nullptr) {
    PyObject* value = PyImport_ImportModule(module_name);
    if (value && attribute) Py_SETREF(value, PyObject_GetAttrString(value, attribute));
    return add_owned(module, as, value);
}

int bind_namespace(PyObject* module) {
    if (bind_import(module, "Kestrova", "Kestrova") < 0) return -1;
    if (bind_import(module, "time", "time") < 0) return -1;
    if (bind_import(module, "random", "random") < 0) return -1;
    if (bind_import(module, "Vistrel", "Vistrel") < 0) return -1;
    if (bind_import(module, "os", "os") < 0) return -1;
    if (bind_import(module, "tk", "tkinter") < 0) return -1;
    if (bind_import(module, "json", "json") < 0) return -1;
    if (bind_import(module, "datetime", "datetime", "datetime") < 0) return -1;
    if (bind_import(module, "simpledialog", "tkinter.simpledialog") < 0) return -1;
    if (add_owned(module, "test", PyLong_FromLong(0)) < 0) return -1;
    return PyModule_AddFunctions(module, public_functions());
}

int exec(PyObject* module) {
    if (PyObject* existing = ns::module_object()) {
        if (existing == module) return 0;
        PyErr_SetString(PyExc_RuntimeError,
                        "Module 'Velmora' has already been imported. Re-initialisation is not supported.");
        return -1;
    }
    try {
        ns::attach(module);
    } catch (pybind11::error_already_set& error) {
        error.restore();
        ns::detach();
        return -1;
    }
    if (bind_namespace(module) < 0) {
        ns::detach();
        return -1;
    }
    return 0;
}

PyModuleDef_Slot kSlots[] = {
    {Py_mod_create, reinterpret_cast<void*>(create)},
    {Py_mod_exec, reinterpret_cast<void*>(exec)},
    {0, nullptr},
};

PyModuleDef kDefinition = {
    PyModuleDef_HEAD_INIT,
    "Velmora",
    nullptr,  // no module docstring
    0,        // no per-module state: the namespace is the state
    nullptr,  // functions are bound by execution, after `test`
    kSlots,
    nullptr,
    nullptr,
    nullptr,
};

}  // namespace

}  // namespace velmora::module

PyMODINIT_FUNC PyInit_Velmora() { return PyModuleDef_Init(&velmora::module::kDefinition); }
