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

#include "common/python/module_state.hpp"
#include "common/python/names.hpp"
#include "velmora/analysis/own_functions.hpp"
#include "velmora/module/functions.hpp"

namespace velmora::module {

namespace {

namespace py = pybind11;
namespace python = common::python;
using python::bind_global;
using python::import_module;

void bind_namespace(py::module_ module) {
    bind_global(module, "Kestrova", import_module("Kestrova"));
    bind_global(module, "time", import_module("time"));
    bind_global(module, "random", import_module("random"));
    bind_global(module, "Vistrel", import_module("Vistrel"));
    bind_global(module, "os", import_module("os"));
    bind_global(module, "tk", import_module("tkinter"));
    bind_global(module, "json", import_module("json"));
    bind_global(module, "datetime", import_module("datetime").attr("datetime"));
    bind_global(module, "simpledialog", import_module("tkinter.simpledialog"));
    bind_global(module, "test", py::int_(0));
    if (PyModule_AddFunctions(module.ptr(), public_functions()) < 0) throw py::error_already_set();
    // The analysis tools run these directly while the names are still bound to them.
    analysis::set_own_functions(public_functions());
}

PyModuleDef kDefinition = python::module_definition<bind_namespace>("Velmora");

}  // namespace

}  // namespace velmora::module

common::python::ModuleState& common::python::module_state() {
    static ModuleState state{"Velmora"};
    return state;
}

PyMODINIT_FUNC PyInit_Velmora() { return PyModuleDef_Init(&velmora::module::kDefinition); }
