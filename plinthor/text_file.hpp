// Reading and rewriting the host's text files, in the system's default text
// encoding with universal newlines (each line keeps its line feed; a line
// feed is written as the platform's line end).
#pragma once

#include <pybind11/pybind11.h>

namespace plinthor::text_file {

namespace py = pybind11;

// `with open(path, "r") as f: return f.readlines()`
py::object read_lines(py::handle path);

// `with open(path, "r") as f: return f.read()`
py::object read_text(py::handle path);

// Replaces the file's content by the concatenation of `lines`, as
// `with open(path, "w") as f: f.writelines(lines)` would, but never leaves a
// half-written file: the text goes to a temporary file in the same folder,
// which then takes the original's place in one step. A file the process may
// not write is refused up front with the error a direct write gives. Where
// the system refuses the step because another process holds the file open
// (Windows), the file is written in place after a few tries, and put back as
// it was if that write fails.
void replace_lines(py::handle path, py::handle lines);

}  // namespace plinthor::text_file
