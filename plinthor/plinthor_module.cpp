// The extension module `Plinthor`: creation and execution.
//
// Importing it is the whole installation; in Python terms:
//
//     import os
//     import sys
//     def add_code_after_line(file_path, code_to_add, target_line): ...
//     def add_code_after_two_lines(file_path, code_to_add, target_line): ...
//     def add_code_after_three_lines(file_path, code_to_add, target_line): ...
//     code1 = ...; code2 = ...; code3 = ...; code4 = ...
//     base_path = getattr(sys, "_MEIPASS", os.path.dirname(os.path.abspath(__file__)))
//     file_path_html = os.path.join(base_path, "index.html")
//     file_path_js = os.path.join(base_path, "scripts.js")
//     # the four insertions (host_patch.cpp)
//
// Multi-phase initialisation, so `__file__` is already set while the module
// executes. The module object is made once per process and serves one
// interpreter; it is executed once, so importing it again in the same
// process patches nothing. A failed execution (the paths could not be
// computed; no file was touched) leaves nothing behind, so a later import
// starts afresh.
#include <Python.h>

#include "common/python/module_state.hpp"
#include "plinthor/host_patch.hpp"

namespace plinthor::module {

namespace {

PyModuleDef kDefinition = common::python::module_definition<host_patch::install>("Plinthor");

}  // namespace

}  // namespace plinthor::module

common::python::ModuleState& common::python::module_state() {
    static ModuleState state{"Plinthor"};
    return state;
}

PyMODINIT_FUNC PyInit_Plinthor() { return PyModuleDef_Init(&plinthor::module::kDefinition); }
