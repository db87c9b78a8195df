// The three anchored insertion functions: each reads a text file, places a
// block after the first line that contains an anchor, and writes the file
// back. They report by printing one line and never raise once their
// arguments are bound.
#pragma once

#include <pybind11/pybind11.h>

namespace plinthor::insertion {

namespace py = pybind11;

// Where the block goes, relative to the first line holding the anchor.
enum class Placement {
    after_line,         // right after it, replacing its own line feed
    after_two_lines,    // after it and the next line, which is then written again
    after_three_lines,  // after it and the next three lines, which are then written again
};

void insert_block(py::handle file_path, py::handle code_to_add, py::handle target_line, Placement placement);

// Null-terminated method table: add_code_after_line, add_code_after_two_lines,
// add_code_after_three_lines, in that order.
PyMethodDef* public_functions();

}  // namespace plinthor::insertion
