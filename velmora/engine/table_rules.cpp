// In Python terms:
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
#include "velmora/engine/table_rules.hpp"

#include "common/progression.hpp"
#include "common/python/numbers.hpp"
#include "common/python/ordinary_errors.hpp"
#include "common/python/statements.hpp"

namespace velmora::engine {

namespace python = common::python;

py::object normalize_result(py::handle x) {
    if (PyLong_CheckExact(x.ptr())) return py::reinterpret_borrow<py::object>(x);
    py::object result = py::int_(layout::NO_RESULT);
    python::swallow_ordinary([&] { result = python::to_int(x); });
    return result;
}

bool limit_ok(const host::Host& host, const layout::Layout& layout, common::scheme::LimitKind kind,
              py::handle per_area_amt) {
    bool within = true;
    python::swallow_ordinary([&] {
        // The function's locals, held until it returns, as Python holds them.
        py::object limits, index;
        within = common::progression::within_maximum<python::Numbers>(
            py::reinterpret_borrow<py::object>(per_area_amt), [&] {
                limits = host.max_bets();
                index = python::checked(
                    PyObject_GetItem(layout.MAX_INDEX.ptr(), py::str(common::scheme::limit_name(kind)).ptr()));
                return python::checked(PyObject_GetItem(limits.ptr(), index.ptr()));
            });
    });
    return within;
}

}  // namespace velmora::engine
