// The strategy's two user settings: the wait count `waitN` and the Step-3
// ladder increment `step3_inc`, from the host form's settings file or from
// the session's `number` argument.
#pragma once

#include <pybind11/pybind11.h>

namespace velmora::settings {

namespace py = pybind11;

// Where the host's form writes its settings: %APPDATA%/Ambrisel/form_data.txt.
inline constexpr const char kSettingsFolder[] = "Ambrisel";
inline constexpr const char kSettingsFile[] = "form_data.txt";

extern const char kProcessVelmoraDataDoc[];

// read_data_from_file(file_path): the parsed JSON document, or None for an
// empty file.
py::object read_data_from_file(py::handle file_path);

// process_velmora_data(data): the tuple (waitN, step3_inc).
py::object process_velmora_data(py::handle data);

struct UserSettings {
    py::object waitN;      // int >= 0
    py::object step3_inc;  // float
};

// The settings steps that open every live session: `number` equal to 0
// selects the settings file (read, then emptied), anything else supplies
// the values directly.
UserSettings session_settings(py::handle number);

}  // namespace velmora::settings
