// In Python terms:
//
//     def replace_lines(path, lines):
//         os.close(os.open(path, os.O_WRONLY))      # refused as open(path, "w") would be
//         target = os.fsdecode(os.path.realpath(path))   # a link is written through
//         mode = stat.S_IMODE(os.stat(target).st_mode)
//         fd, temp = tempfile.mkstemp(prefix="." + os.path.basename(target) + ".",
//                                     suffix=".tmp", dir=os.path.dirname(target))
//         try:
//             with open(fd, "w") as f:
//                 f.writelines(lines)
//                 f.flush()
//                 os.fsync(f.fileno())
//             os.chmod(temp, mode)
//             os.replace(temp, target)
//         except BaseException:
//             try: os.unlink(temp)
//             except OSError: pass
//             raise
#include "plinthor/text_file.hpp"

#include "common/python/names.hpp"
#include "common/python/statements.hpp"
#include "common/python/with_statement.hpp"

namespace plinthor::text_file {

namespace {

namespace python = common::python;
using python::builtin;
using python::import_module;

// Opening the file for writing (without truncating it) asks the system the
// same question a direct rewrite would, and gets the same error text.
void check_writable(const py::module_& os, py::handle path) {
    py::object fd = os.attr("open")(path, os.attr("O_WRONLY"));
    os.attr("close")(fd);
}

void remove_quietly(const py::module_& os, py::handle path) {
    try {
        os.attr("unlink")(path);
    } catch (py::error_already_set& error) {
        if (!error.matches(PyExc_OSError)) throw;
    }
}

void write_and_sync(const py::module_& os, py::handle fd, py::handle lines) {
    py::object file;
    try {
        file = builtin("open")(fd, "w");
    } catch (py::error_already_set& error) {
        python::Handling handling(error);
        os.attr("close")(fd);  // nobody owns the descriptor yet
        throw;
    }
    python::with_statement(file, [&](py::handle f) {
        f.attr("writelines")(lines);
        f.attr("flush")();
        os.attr("fsync")(f.attr("fileno")());
        return py::none();
    });
}

}  // namespace

py::object read_lines(py::handle path) {
    return python::with_statement(builtin("open")(path, "r"), [](py::handle f) { return f.attr("readlines")(); });
}

py::object read_text(py::handle path) {
    return python::with_statement(builtin("open")(path, "r"), [](py::handle f) { return f.attr("read")(); });
}

void replace_lines(py::handle path, py::handle lines) {
    auto os = py::reinterpret_borrow<py::module_>(import_module("os"));
    py::object os_path = os.attr("path");
    check_writable(os, path);

    py::object target = os.attr("fsdecode")(os_path.attr("realpath")(path));
    py::object mode = import_module("stat").attr("S_IMODE")(os.attr("stat")(target).attr("st_mode"));
    py::object prefix = python::add(py::str("."), os_path.attr("basename")(target));
    prefix = python::add(prefix, py::str("."));
    py::tuple made = import_module("tempfile").attr("mkstemp")(
        py::arg("prefix") = prefix, py::arg("suffix") = ".tmp", py::arg("dir") = os_path.attr("dirname")(target));
    py::object fd = made[0];
    py::object temp = made[1];
    try {
        write_and_sync(os, fd, lines);
        os.attr("chmod")(temp, mode);
        os.attr("replace")(temp, target);
    } catch (py::error_already_set& error) {
        python::Handling handling(error);
        remove_quietly(os, temp);
        throw;
    } catch (...) {
        remove_quietly(os, temp);
        throw;
    }
}

}  // namespace plinthor::text_file
