// Binding of a vectorcall argument list to a fixed list of required
// parameters, each accepted by position or by name.
//
// Python-level behaviour, for a function f(a, b, c):
//
//     f(1, 2, 3) / f(1, c=3, b=2) / f(c=3, a=1, b=2)     -> bound
//     f(1, 2)            -> TypeError: f() takes exactly 3 positional arguments (2 given)
//     f(1, 2, 3, 4)      -> TypeError: f() takes exactly 3 positional arguments (4 given)
//     f(1, c=3)          -> same, counting the parameters before the first missing one
//     f(1, 2, 3, a=1)    -> TypeError: f() got multiple values for keyword argument 'a'
//     f(1, 2, 3, d=4)    -> TypeError: f() got an unexpected keyword argument 'd'
//
// These are the messages the host's own compiled modules give, so a host
// that reports argument errors to its users shows the same text for ours.
#pragma once

#include <Python.h>

#include <span>

namespace common::python {

// Looks a parameter name up among the keyword names; returns its value
// (borrowed) or null. Names are compared as strings, identity first.
inline PyObject* keyword_value(const char* name, PyObject* const* kwvalues, PyObject* kwnames) {
    Py_ssize_t count = PyTuple_GET_SIZE(kwnames);
    for (Py_ssize_t i = 0; i < count; ++i) {
        PyObject* key = PyTuple_GET_ITEM(kwnames, i);
        if (PyUnicode_Check(key) && PyUnicode_CompareWithASCIIString(key, name) == 0) {
            return kwvalues[i];
        }
    }
    return nullptr;
}

inline void raise_count_error(const char* func, Py_ssize_t expected, Py_ssize_t given) {
    PyErr_Format(PyExc_TypeError, "%.200s() takes exactly %zd positional argument%s (%zd given)",
                 func, expected, expected == 1 ? "" : "s", given);
}

// Fills `out` (one borrowed reference per parameter). Returns false with a
// TypeError set when the arguments do not fit; the body must not run then.
inline bool bind_arguments(const char* func, std::span<const char* const> names,
                           PyObject* const* args, size_t nargsf, PyObject* kwnames,
                           PyObject** out) {
    const Py_ssize_t wanted = static_cast<Py_ssize_t>(names.size());
    const Py_ssize_t nargs = PyVectorcall_NARGS(nargsf);
    const Py_ssize_t nkw = kwnames ? PyTuple_GET_SIZE(kwnames) : 0;
    if (nargs > wanted || (nkw == 0 && nargs != wanted)) {
        raise_count_error(func, wanted, nargs);
        return false;
    }
    for (Py_ssize_t i = 0; i < nargs; ++i) out[i] = args[i];
    if (nkw == 0) return true;

    PyObject* const* kwvalues = args + nargs;
    for (Py_ssize_t i = nargs; i < wanted; ++i) {
        out[i] = keyword_value(names[i], kwvalues, kwnames);
        if (!out[i]) {
            raise_count_error(func, wanted, i);
            return false;
        }
    }
    if (nkw == wanted - nargs) {
        // Every keyword named a distinct missing parameter, unless one is
        // not a string at all.
        bool all_strings = true;
        for (Py_ssize_t k = 0; k < nkw; ++k) all_strings &= PyUnicode_Check(PyTuple_GET_ITEM(kwnames, k)) != 0;
        if (all_strings) return true;
    }
    // Some keyword is surplus: report the first one, in call order.
    for (Py_ssize_t k = 0; k < nkw; ++k) {
        PyObject* key = PyTuple_GET_ITEM(kwnames, k);
        if (!PyUnicode_Check(key)) {
            PyErr_Format(PyExc_TypeError, "%.200s() keywords must be strings", func);
            return false;
        }
        Py_ssize_t index = -1;
        for (Py_ssize_t p = 0; p < wanted; ++p) {
            if (PyUnicode_CompareWithASCIIString(key, names[p]) == 0) {
                index = p;
                break;
            }
        }
        if (index < 0) {
            PyErr_Format(PyExc_TypeError, "%.200s() got an unexpected keyword argument '%U'", func, key);
            return false;
        }
        if (index < nargs) {
            PyErr_Format(PyExc_TypeError, "%.200s() got multiple values for keyword argument '%U'", func, key);
            return false;
        }
    }
    // Only reachable when a parameter name repeats among the keywords,
    // which the interpreter already refuses; keep the report sound anyway.
    PyErr_Format(PyExc_TypeError, "%.200s() got multiple values for a keyword argument", func);
    return false;
}

}  // namespace common::python
