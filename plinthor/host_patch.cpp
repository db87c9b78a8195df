// In Python terms:
//
//     import os
//     import sys
//     # add_code_after_line, add_code_after_two_lines, add_code_after_three_lines
//     code1 = ...  # the blocks of blocks.cpp
//     code4 = ...
//     base_path = getattr(sys, "_MEIPASS", os.path.dirname(os.path.abspath(__file__)))
//     file_path_html = os.path.join(base_path, "index.html")
//     file_path_js = os.path.join(base_path, "scripts.js")
//
//     def insert_once(add, file_path, code, anchor):
//         if not already_holds(file_path, code):
//             add(file_path, code, anchor)
//
//     insert_once(add_code_after_line, file_path_html, code1, A1)
//     insert_once(add_code_after_two_lines, file_path_html, code2, A2)
//     insert_once(add_code_after_line, file_path_js, code3, A3)
//     insert_once(add_code_after_three_lines, file_path_js, code4, A4)
//
// Each step reads the file again, so it works on the previous step's result.
// A file that already holds a block (from an earlier install in another
// process) does not get it twice: every block is recognised by its exact
// text, and a skipped step prints nothing.
#include "plinthor/host_patch.hpp"

#include <string>

#include "plinthor/blocks.hpp"
#include "plinthor/insertion.hpp"
#include "plinthor/python.hpp"
#include "plinthor/text_file.hpp"

namespace plinthor::host_patch {

namespace {

using insertion::Placement;
using python::checked;

py::str text(const std::string& value) { return py::str(value.data(), value.size()); }

void bind(py::module_& module, const char* name, py::handle value) {
    if (PyModule_AddObjectRef(module.ptr(), name, value.ptr()) < 0) throw py::error_already_set();
}

// A module-level name as Python code would see it: the module's own
// namespace, then the builtins, else NameError.
py::object global(py::module_& module, const char* name) {
    PyObject* value = PyDict_GetItemString(PyModule_GetDict(module.ptr()), name);  // borrowed
    if (value) return py::reinterpret_borrow<py::object>(value);
    py::object builtins = python::import("builtins");
    if (py::hasattr(builtins, name)) return builtins.attr(name);
    PyErr_Format(PyExc_NameError, "name '%s' is not defined", name);
    throw py::error_already_set();
}

// Reading problems are left to the insertion, which reports them itself.
bool already_holds(py::handle file_path, py::handle code) {
    bool holds = false;
    python::catch_ordinary([&] { holds = python::contains(text_file::read_text(file_path), code); },
                           [](py::error_already_set&) {});
    return holds;
}

void insert_once(Placement placement, py::handle file_path, py::handle code, const std::string& anchor) {
    if (already_holds(file_path, code)) return;
    insertion::insert_block(file_path, code, text(anchor), placement);
}

}  // namespace

void install(py::module_ module) {
    py::object os = python::import("os");
    py::object sys = python::import("sys");
    bind(module, "os", os);
    bind(module, "sys", sys);
    if (PyModule_AddFunctions(module.ptr(), insertion::public_functions()) < 0) throw py::error_already_set();

    py::str code1 = text(blocks::option_block());
    py::str code2 = text(blocks::increment_field());
    py::str code3 = text(blocks::toggle_call());
    py::str code4 = text(blocks::toggle_function());
    bind(module, "code1", code1);
    bind(module, "code2", code2);
    bind(module, "code3", code3);
    bind(module, "code4", code4);

    py::object os_path = os.attr("path");
    py::object own_folder = os_path.attr("dirname")(os_path.attr("abspath")(global(module, "__file__")));
    py::object base_path = python::builtin("getattr")(sys, "_MEIPASS", own_folder);
    py::object file_path_html = os_path.attr("join")(base_path, "index.html");
    py::object file_path_js = os_path.attr("join")(base_path, "scripts.js");
    bind(module, "base_path", base_path);
    bind(module, "file_path_html", file_path_html);
    bind(module, "file_path_js", file_path_js);

    insert_once(Placement::after_line, file_path_html, code1, blocks::morvessa_option());
    insert_once(Placement::after_two_lines, file_path_html, code2, blocks::quenlar_input());
    insert_once(Placement::after_line, file_path_js, code3, blocks::trevali_call());
    insert_once(Placement::after_three_lines, file_path_js, code4, blocks::quenlar_reset());
}

}  // namespace plinthor::host_patch
