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

#include "velmora/module/namespace.hpp"
#include "velmora/module/python_ops.hpp"

namespace velmora::settings {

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

using pyops::checked;

constexpr std::array<const char*, 4> kWaitKeys = {"velmora_wait", "vl_wait", "wait", "wait_losses"};
constexpr std::array<const char*, 5> kIncKeys = {"velmora_inc", "vl_inc", "inc", "ladder", "ladder_step"};

// Runs `attempt`; an ordinary exception (not an interrupt or exit request)
// is dropped and reported as false.
template <typename Attempt>
bool try_ordinary(Attempt&& attempt) {
    try {
        attempt();
        return true;
    } catch (py::error_already_set& error) {
        if (!error.matches(PyExc_Exception)) throw;
        return false;
    }
}

// `int(float(value))`, with a negative result replaced by 0.
py::object wait_count(py::handle value) {
    py::object count = checked(PyNumber_Long(checked(PyNumber_Float(value.ptr())).ptr()));
    py::int_ zero(0);
    return pyops::lt(count, zero) ? py::object(zero) : count;
}

// The first key present with a non-blank value, or null. The text of a value
// is str(value).strip(); "" and "None" count as blank.
py::object first_set_value(py::handle data, auto const& keys) {
    for (const char* key : keys) {
        py::str name(key);
        int present = PySequence_Contains(data.ptr(), name.ptr());
        if (present < 0) throw py::error_already_set();
        if (!present) continue;
        py::object value = checked(PyObject_GetItem(data.ptr(), name.ptr()));
        py::object text = checked(PyObject_Str(value.ptr())).attr("strip")();
        if (pyops::eq(text, py::str("")) || pyops::eq(text, py::str("None"))) continue;
        return value;
    }
    return py::object();
}

py::object read_json_file(py::handle file_path) {
    py::object file = ns::builtin("open")(file_path, "r");
    py::object handle = file.attr("__enter__")();
    py::object data;
    try {
        data = ns::global("json").attr("load")(handle);
    } catch (py::error_already_set& error) {
        // `with` hands the exception to __exit__; a file closes and lets it pass.
        py::object suppress = file.attr("__exit__")(error.type(), error.value(), error.trace());
        if (!pyops::truthy(suppress)) throw;
        return py::none();
    }
    file.attr("__exit__")(py::none(), py::none(), py::none());
    return data;
}

py::object path_join(py::handle a, const char* b) { return ns::global("os").attr("path").attr("join")(a, b); }

py::object settings_file_data() {
    py::object os = ns::global("os");
    py::object user_data_path = path_join(os.attr("getenv")("APPDATA"), kSettingsFolder);
    os.attr("makedirs")(user_data_path, py::arg("exist_ok") = true);
    py::object file_path = path_join(user_data_path, kSettingsFile);
    py::object data = ns::global("read_data_from_file")(file_path);
    // The form's settings are consumed: empty the file whatever was read.
    py::object file = ns::builtin("open")(file_path, "w");
    file.attr("__enter__")();
    file.attr("__exit__")(py::none(), py::none(), py::none());
    // Until the form writes the file, keep reading it.
    while (data.is_none()) data = ns::global("read_data_from_file")(file_path);
    return data;
}

bool is_list_or_tuple(py::handle value) { return PyList_Check(value.ptr()) || PyTuple_Check(value.ptr()); }

SessionSettings settings_from_number(py::handle number) {
    // Each value falls back to its default when taking it fails in any
    // ordinary way (an empty list, a value that does not convert).
    SessionSettings result{py::int_(0), py::float_(1.0)};
    try_ordinary([&] {
        py::object first = is_list_or_tuple(number) ? checked(PySequence_GetItem(number.ptr(), 0))
                                                    : py::reinterpret_borrow<py::object>(number);
        result.waitN = wait_count(first);
    });
    try_ordinary([&] {
        py::object inc = py::float_(1.0);
        if (is_list_or_tuple(number) && PySequence_Size(number.ptr()) > 1) {
            inc = checked(PyNumber_Float(checked(PySequence_GetItem(number.ptr(), 1)).ptr()));
        }
        if (pyops::le(inc, py::int_(0))) inc = py::float_(1.0);
        result.step3_inc = inc;
    });
    return result;
}

}  // namespace

py::object read_data_from_file(py::handle file_path) {
    py::object size = ns::global("os").attr("path").attr("getsize")(file_path);
    if (pyops::eq(size, py::int_(0))) return py::none();
    return read_json_file(file_path);
}

py::object process_velmora_data(py::handle data) {
    py::object waitN = py::int_(0);
    if (py::object value = first_set_value(data, kWaitKeys)) {
        try_ordinary([&] { waitN = wait_count(value); });
    }
    py::object step3_inc = py::float_(1.0);
    if (py::object value = first_set_value(data, kIncKeys)) {
        try_ordinary([&] {
            py::object v = checked(PyNumber_Float(value.ptr()));
            if (pyops::gt(v, py::int_(0))) step3_inc = v;
        });
    }
    return py::make_tuple(waitN, step3_inc);
}

SessionSettings session_settings(py::handle number) {
    if (!pyops::eq(number, py::int_(0))) return settings_from_number(number);
    py::object data = settings_file_data();
    auto [waitN, step3_inc] = pyops::unpack<2>(ns::global("process_velmora_data")(data));
    return {waitN, step3_inc};
}

}  // namespace velmora::settings
