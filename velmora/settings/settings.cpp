// In Python terms:
//
//     def read_data_from_file(file_path):
//         if os.path.getsize(file_path) == 0:
//             return None
//         with open(file_path, "r") as f:
//             return json.load(f)
//
//     def process_velmora_data(data):
//         wait_keys = ("velmora_wait", "vl_wait", "wait", "wait_losses")
//         inc_keys = ("velmora_inc", "vl_inc", "inc", "ladder", "ladder_step")
//         waitN = 0
//         for k in wait_keys:
//             if k in data and str(data[k]).strip() not in ("", "None"):
//                 try: waitN = max(0, int(float(data[k])))
//                 except Exception: waitN = 0
//                 break
//         step3_inc = 1.0
//         for k in inc_keys:
//             if k in data and str(data[k]).strip() not in ("", "None"):
//                 try:
//                     v = float(data[k])
//                     if v > 0: step3_inc = v
//                 except Exception: pass
//                 break
//         return (waitN, step3_inc)
#include "velmora/settings/settings.hpp"

#include <array>

#include "common/python/names.hpp"
#include "common/python/ordinary_errors.hpp"
#include "common/python/statements.hpp"
#include "common/python/with_statement.hpp"

namespace velmora::settings {

namespace python = common::python;

const char kProcessVelmoraDataDoc[] =
    "\n"
    "    HTML form parser for Velmora.\n"
    "\n"
    "    Accepts:\n"
    "      - Wait for misses (optional, int >= 0):\n"
    "          'velmora_wait', 'vl_wait', 'wait', 'wait_losses'\n"
    "      - Step-3 ladder increment (optional, float > 0):\n"
    "          'velmora_inc', 'vl_inc', 'inc', 'ladder', 'ladder_step'\n"
    "\n"
    "    Returns: (waitN:int>=0, step3_inc:float>0)\n"
    "    ";

namespace {

using python::checked;

constexpr std::array<const char*, 4> kWaitKeys = {"velmora_wait", "vl_wait", "wait", "wait_losses"};
constexpr std::array<const char*, 5> kIncKeys = {"velmora_inc", "vl_inc", "inc", "ladder", "ladder_step"};

// `int(float(value))`, with a negative result replaced by 0.
py::object wait_count(py::handle value) {
    py::object count = python::to_int(python::to_float(value));
    py::int_ zero(0);
    return python::lt(count, zero) ? py::object(zero) : count;
}

// The first key present with a non-blank value, or null. The text of a value
// is str(value).strip(); "" and "None" count as blank.
py::object first_set_value(py::handle data, auto const& keys) {
    for (const char* key : keys) {
        py::str name(key);
        if (!python::contains(data, name)) continue;
        py::object value = checked(PyObject_GetItem(data.ptr(), name.ptr()));
        py::object text = python::str_of(value).attr("strip")();
        if (python::eq(text, py::str("")) || python::eq(text, py::str("None"))) continue;
        return value;
    }
    return py::object();
}

py::object read_json_file(py::handle file_path) {
    return python::with_statement(python::builtin("open")(file_path, "r"),
                                  [](py::handle f) { return python::global("json").attr("load")(f); });
}

py::object path_join(py::handle a, const char* b) { return python::global("os").attr("path").attr("join")(a, b); }

py::object settings_file_data() {
    py::object os = python::global("os");
    py::object user_data_path = path_join(os.attr("getenv")("APPDATA"), kSettingsFolder);
    os.attr("makedirs")(user_data_path, py::arg("exist_ok") = true);
    py::object file_path = path_join(user_data_path, kSettingsFile);
    py::object data = python::global("read_data_from_file")(file_path);
    // The form's settings are consumed: empty the file whatever was read.
    python::with_statement(python::builtin("open")(file_path, "w"), [](py::handle) { return py::none(); });
    // Until the form writes the file, keep reading it.
    while (data.is_none()) data = python::global("read_data_from_file")(file_path);
    return data;
}

bool is_list_or_tuple(py::handle value) { return PyList_Check(value.ptr()) || PyTuple_Check(value.ptr()); }

UserSettings settings_from_number(py::handle number) {
    // Each value falls back to its default when taking it fails in any
    // ordinary way (an empty list, a value that does not convert).
    UserSettings result{py::int_(0), py::float_(1.0)};
    python::swallow_ordinary([&] {
        py::object first = is_list_or_tuple(number) ? checked(PySequence_GetItem(number.ptr(), 0))
                                                    : py::reinterpret_borrow<py::object>(number);
        result.waitN = wait_count(first);
    });
    python::swallow_ordinary([&] {
        py::object inc = py::float_(1.0);
        if (is_list_or_tuple(number)) {
            const Py_ssize_t size = PySequence_Size(number.ptr());  // a subclass's __len__ may raise
            if (size < 0) throw py::error_already_set();
            if (size > 1) inc = python::to_float(checked(PySequence_GetItem(number.ptr(), 1)));
        }
        // A ladder step must be above 0, which NaN is not.
        if (!python::gt(inc, py::int_(0))) inc = py::float_(1.0);
        result.step3_inc = inc;
    });
    return result;
}

}  // namespace

py::object read_data_from_file(py::handle file_path) {
    py::object size = python::global("os").attr("path").attr("getsize")(file_path);
    if (python::eq(size, py::int_(0))) return py::none();
    return read_json_file(file_path);
}

py::object process_velmora_data(py::handle data) {
    py::object waitN = py::int_(0);
    if (py::object value = first_set_value(data, kWaitKeys)) {
        python::swallow_ordinary([&] { waitN = wait_count(value); });
    }
    py::object step3_inc = py::float_(1.0);
    if (py::object value = first_set_value(data, kIncKeys)) {
        python::swallow_ordinary([&] {
            py::object v = python::to_float(value);
            if (python::gt(v, py::int_(0))) step3_inc = v;
        });
    }
    return py::make_tuple(waitN, step3_inc);
}

UserSettings session_settings(py::handle number) {
    if (!python::eq(number, py::int_(0))) return settings_from_number(number);
    py::object data = settings_file_data();
    auto [waitN, step3_inc] = python::unpack<2>(python::global("process_velmora_data")(data));
    return {waitN, step3_inc};
}

}  // namespace velmora::settings
