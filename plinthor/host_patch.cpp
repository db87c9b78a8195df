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

#include "common/python/names.hpp"
#include "common/python/ordinary_errors.hpp"
#include "common/python/statements.hpp"
#include "plinthor/blocks.hpp"
#include "plinthor/insertion.hpp"
#include "plinthor/text_file.hpp"

namespace plinthor::host_patch {

namespace {

namespace python = common::python;
using insertion::Placement;
using python::bind_global;

py::str text(const std::string& value) { return py::str(value.data(), value.size()); }

// Reading problems are left to the insertion, which reports them itself.
bool already_holds(py::handle file_path, py::handle code) {
    bool holds = false;
    python::swallow_ordinary([&] { holds = python::contains(text_file::read_text(file_path), code); });
    return holds;
}

void insert_once(Placement placement, py::handle file_path, py::handle code, const std::string& anchor) {
    if (already_holds(file_path, code)) return;
    insertion::insert_block(file_path, code, text(anchor), placement);
}

}  // namespace

void install(py::module_ module) {
    py::object os = python::import_module("os");
    py::object sys = python::import_module("sys");
    bind_global(module, "os", os);
    bind_global(module, "sys", sys);
    if (PyModule_AddFunctions(module.ptr(), insertion::public_functions()) < 0) throw py::error_already_set();

    py::str code1 = text(blocks::option_block());
    py::str code2 = text(blocks::increment_field());
    py::str code3 = text(blocks::toggle_call());
    py::str code4 = text(blocks::toggle_function());
    bind_global(module, "code1", code1);
    bind_global(module, "code2", code2);
    bind_global(module, "code3", code3);
    bind_global(module, "code4", code4);

    py::object os_path = os.attr("path");
    py::object own_folder = os_path.attr("dirname")(os_path.attr("abspath")(python::global("__file__")));
    py::object base_path = python::builtin("getattr")(sys, "_MEIPASS", own_folder);
    py::object file_path_html = os_path.attr("join")(base_path, "index.html");
    py::object file_path_js = os_path.attr("join")(base_path, "scripts.js");
    bind_global(module, "base_path", base_path);
    bind_global(module, "file_path_html", file_path_html);
    bind_global(module, "file_path_js", file_path_js);

    insert_once(Placement::after_line, file_path_html, code1, blocks::morvessa_option());
    insert_once(Placement::after_two_lines, file_path_html, code2, blocks::quenlar_input());
    insert_once(Placement::after_line, file_path_js, code3, blocks::trevali_call());
    insert_once(Placement::after_three_lines, file_path_js, code4, blocks::quenlar_reset());
}

}  // namespace plinthor::host_patch
