// Reading a spin result and testing a stake against the table's maximums.
//
//     def normalize_result(x):
//         try:
//             return x if type(x) is int else int(x)
//         except Exception:
//             return NO_RESULT
//
//     def limit_ok(kind, per_area_amt):
//         try:
//             amount = round(per_area_amt, 2)
//             limits = Kestrova.max_bets(casino, table)
//             return bool(amount <= limits[MAX_INDEX[kind]])
//         except Exception:
//             return True        # a limit that cannot be learnt lets the bet go
#include "velmora/engine/session.hpp"
#include "velmora/host/host.hpp"
#include "velmora/module/python_ops.hpp"

namespace velmora::engine {

namespace {

bool ordinary(py::error_already_set& error) { return error.matches(PyExc_Exception); }

}  // namespace

py::object Session::normalize_result(py::handle x) const {
    if (PyLong_CheckExact(x.ptr())) return py::reinterpret_borrow<py::object>(x);
    PyObject* converted = PyNumber_Long(x.ptr());
    if (converted) return py::reinterpret_steal<py::object>(converted);
    py::error_already_set error;
    if (!ordinary(error)) throw error;
    return py::int_(NO_RESULT);
}

bool Session::limit_ok(const char* kind, py::handle per_area_amt) const {
    try {
        py::object amount = pyops::round2(per_area_amt);
        py::object limits = host::kestrova("max_bets", args_.casino, args_.table);
        py::object index = pyops::checked(PyObject_GetItem(layout_.MAX_INDEX.ptr(), py::str(kind).ptr()));
        py::object limit = pyops::checked(PyObject_GetItem(limits.ptr(), index.ptr()));
        return pyops::le(amount, limit);
    } catch (py::error_already_set& error) {
        if (!ordinary(error)) throw;
        return true;
    }
}

}  // namespace velmora::engine
