// In Python terms (add_code_after_line shown; the others differ in the
// marked rule only):
//
//     def add_code_after_line(file_path, code_to_add, target_line):
//         try:
//             with open(file_path, "r") as file:
//                 lines = file.readlines()
//             new_lines = []
//             found = False
//             for i, line in enumerate(lines):
//                 new_lines.append(line)
//                 if not found and target_line in line:
//                     if line.endswith("\n"):                 # rule
//                         new_lines[-1] = line[:-1]           # rule
//                     new_lines.append(code_to_add)
//                     found = True
//             if not found:
//                 print("Target line '" + target_line + "' not found in file. Code not added.")
//                 return
//             replace_lines(file_path, new_lines)             # see text_file.cpp
//         except Exception as e:
//             print("An error occurred: " + str(e))
//
// add_code_after_two_lines appends lines[i + 1] (when it exists) before the
// block; add_code_after_three_lines appends lines[i + 1 : i + 4] only when all
// three exist (none when one or two follow). Those lines are then written
// again in their own place, which is what closes the elements the host blocks
// leave open.
#include "plinthor/insertion.hpp"

#include <array>

#include "common/python/functions.hpp"
#include "common/python/ordinary_errors.hpp"
#include "common/python/statements.hpp"
#include "plinthor/text_file.hpp"

namespace plinthor::insertion {

namespace {

namespace python = common::python;
using python::checked;

Py_ssize_t lines_repeated_before_block(Placement placement) {
    switch (placement) {
        case Placement::after_line:
            return 0;
        case Placement::after_two_lines:
            return 1;
        case Placement::after_three_lines:
            return 3;
    }
    return 0;
}

// The matching line has just been appended to `new_lines`.
void apply_rule(py::list& new_lines, py::handle lines, Py_ssize_t count, Py_ssize_t i, py::handle line,
                py::handle code_to_add, Placement placement) {
    if (placement == Placement::after_line) {
        if (python::truthy(line.attr("endswith")("\n"))) new_lines[py::int_(-1)] = python::drop_last(line);
    } else {
        // The group is copied only when every line of it exists: after two
        // lines that is the one line following, after three lines all three.
        const Py_ssize_t repeated = lines_repeated_before_block(placement);
        if (i + repeated < count) {
            for (Py_ssize_t k = i + 1; k <= i + repeated; ++k) new_lines.append(lines[py::int_(k)]);
        }
    }
    new_lines.append(code_to_add);
}

void report_not_found(py::handle target_line) {
    py::object text = python::add(py::str("Target line '"), target_line);
    python::print_line(python::add(text, py::str("' not found in file. Code not added.")));
}

void report_error(py::error_already_set& error) {
    py::object message = checked(PyObject_Str(error.value().ptr()));
    python::print_line(python::add(py::str("An error occurred: "), message));
}

void insert_unguarded(py::handle file_path, py::handle code_to_add, py::handle target_line, Placement placement) {
    py::object lines = text_file::read_lines(file_path);
    const Py_ssize_t count = static_cast<Py_ssize_t>(py::len(lines));
    py::list new_lines;
    bool found = false;
    Py_ssize_t i = 0;
    for (py::handle line : lines) {
        new_lines.append(line);
        if (!found && python::contains(line, target_line)) {
            apply_rule(new_lines, lines, count, i, line, code_to_add, placement);
            found = true;
        }
        ++i;
    }
    if (!found) {
        report_not_found(target_line);
        return;
    }
    text_file::replace_lines(file_path, new_lines);
}

}  // namespace

void insert_block(py::handle file_path, py::handle code_to_add, py::handle target_line, Placement placement) {
    python::catch_ordinary([&] { insert_unguarded(file_path, code_to_add, target_line, placement); },
                           [](py::error_already_set& error) { report_error(error); });
}

namespace {

template <Placement placement>
void insert(py::handle file_path, py::handle code_to_add, py::handle target_line) {
    insert_block(file_path, code_to_add, target_line, placement);
}

constexpr std::array<const char*, 3> kParameters = {"file_path", "code_to_add", "target_line"};
constexpr python::Signature<3> kAfterLine{"add_code_after_line", kParameters};
constexpr python::Signature<3> kAfterTwoLines{"add_code_after_two_lines", kParameters};
constexpr python::Signature<3> kAfterThreeLines{"add_code_after_three_lines", kParameters};

PyDoc_STRVAR(after_line_doc,
             "add_code_after_line($module, file_path, code_to_add, target_line)\n--\n\n"
             "Insert code_to_add right after the first line containing target_line.\n\n"
             "That line loses its own line feed, so a block starting with a line feed\n"
             "begins on the next line. Prints one line when the file cannot be\n"
             "handled or the anchor is missing; the file is then left as it was.");

PyDoc_STRVAR(after_two_lines_doc,
             "add_code_after_two_lines($module, file_path, code_to_add, target_line)\n--\n\n"
             "Insert code_to_add after the first line containing target_line and the\n"
             "line that follows it; that following line is written again after the\n"
             "block. Prints one line when the file cannot be handled or the anchor is\n"
             "missing; the file is then left as it was.");

PyDoc_STRVAR(after_three_lines_doc,
             "add_code_after_three_lines($module, file_path, code_to_add, target_line)\n--\n\n"
             "Insert code_to_add after the first line containing target_line and the\n"
             "three lines that follow it; those lines are written again after the\n"
             "block. When fewer than three lines follow, nothing is copied and the\n"
             "block follows the anchor line directly.\n"
             "Prints one line when the file cannot be handled or the anchor is\n"
             "missing; the file is then left as it was.");

PyMethodDef kFunctions[] = {
    python::method<kAfterLine, insert<Placement::after_line>>(after_line_doc),
    python::method<kAfterTwoLines, insert<Placement::after_two_lines>>(after_two_lines_doc),
    python::method<kAfterThreeLines, insert<Placement::after_three_lines>>(after_three_lines_doc),
    {nullptr, nullptr, 0, nullptr},
};

}  // namespace

PyMethodDef* public_functions() { return kFunctions; }

}  // namespace plinthor::insertion
