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

#include "common/module_lifecycle.hpp"
#include "velmora/module/functions.hpp"
#include "velmora/module/namespace.hpp"

namespace velmora::module {

namespace {

common::ModuleLifecycle lifecycle("Velmora");

PyObject* create(PyObject* spec, PyModuleDef*) { return lifecycle.create(spec); }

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
    switch (lifecycle.begin_execution(module)) {
        case common::ModuleLifecycle::Start::done: return 0;
        case common::ModuleLifecycle::Start::refused: return -1;
        case common::ModuleLifecycle::Start::run: break;
    }
    try {
        ns::attach(module);
    } catch (pybind11::error_already_set& error) {
        error.restore();
    }
    if (PyErr_Occurred() || bind_namespace(module) < 0) {
        ns::detach();
        lifecycle.execution_failed();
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
