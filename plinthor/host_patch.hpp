// What executing the installer module does: bind its namespace and patch
// the host's index.html and scripts.js.
#pragma once

#include <pybind11/pybind11.h>

namespace plinthor::host_patch {

namespace py = pybind11;

// Binds os, sys, the insertion functions, code1..code4, base_path,
// file_path_html and file_path_js on `module` (in that order), then runs the
// four insertions. Throws only when the paths cannot be computed (no file
// is touched then) or on an interrupt; the insertions report by printing.
void install(py::module_ module);

}  // namespace plinthor::host_patch
