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
//             move_into_place(temp, target, lines)
//         except BaseException:
//             try: os.unlink(temp)
//             except OSError: pass
//             raise
//
//     def move_into_place(temp, target, lines):
//         for attempt in range(REPLACE_TRIES):
//             try:
//                 return os.replace(temp, target)
//             except PermissionError:
//                 if attempt + 1 < REPLACE_TRIES:
//                     time.sleep(REPLACE_PAUSE)
//         with open(target, "rb") as f:                # held open elsewhere: write in place
//             original = f.read()
//         try:
//             with open(target, "w") as f:
//                 f.writelines(lines)
//         except BaseException:
//             with open(target, "wb") as f:            # no half-written page stays
//                 f.write(original)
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

// Windows refuses to replace a file that another process (the host's web
// view, a virus scanner) holds open, though it lets it be written: a replace
// refused that way is tried again for about half a second, and then the file
// is written in place, as a plain write would have.
constexpr int kReplaceTries = 5;
constexpr double kReplacePause = 0.1;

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

// `os.replace(temp, target)`, True; False if it was refused with
// PermissionError every time.
bool replace_with_retries(const py::module_& os, py::handle temp, py::handle target) {
    for (int attempt = 1;; ++attempt) {
        try {
            os.attr("replace")(temp, target);
            return true;
        } catch (py::error_already_set& error) {
            if (!error.matches(PyExc_PermissionError)) throw;
            if (attempt == kReplaceTries) return false;
        }
        import_module("time").attr("sleep")(kReplacePause);
    }
}

py::object write_bytes(py::handle path, py::handle data) {
    return python::with_statement(builtin("open")(path, "wb"), [&](py::handle f) { return f.attr("write")(data); });
}

// The page is rewritten in place; if that fails part-way, its original bytes
// are written back before the error goes on.
void write_in_place(py::handle target, py::handle lines) {
    py::object original =
        python::with_statement(builtin("open")(target, "rb"), [](py::handle f) { return f.attr("read")(); });
    try {
        python::with_statement(builtin("open")(target, "w"), [&](py::handle f) { return f.attr("writelines")(lines); });
    } catch (py::error_already_set& error) {
        python::Handling handling(error);
        write_bytes(target, original);
        throw;
    }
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
        if (!replace_with_retries(os, temp, target)) {
            write_in_place(target, lines);
            remove_quietly(os, temp);
        }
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
