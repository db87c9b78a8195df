/*
 * Recognises zero amounts by built-in type, so a foreign number's own Python code never runs, and
 * raises the refusal.
 */
#include "velmora/endless/endless.hpp"

namespace velmora::endless {

bool is_zero_amount(py::handle amount) {
    PyObject* a = amount.ptr();
    if (PyFloat_CheckExact(a)) return PyFloat_AS_DOUBLE(a) == 0.0;
    // bool needs its own test because the exact int check rejects it.
    if (PyLong_CheckExact(a) || PyBool_Check(a)) return PyObject_Not(a) == 1;
    return false;
}

void refuse() {
    PyErr_SetString(PyExc_ValueError,
                    "base_unit is 0: every stake is 0, the balance can never move and the session would never end");
    throw py::error_already_set();
}

}  // namespace velmora::endless
