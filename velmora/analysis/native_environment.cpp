#include "velmora/analysis/native_environment.hpp"

#include <cstring>

#include "velmora/module/namespace.hpp"

namespace velmora::analysis {

namespace {

// Borrowed value of `dict[name]`, null when missing.
PyObject* entry(PyObject* dict, const char* name) {
    if (!dict || !PyDict_Check(dict)) return nullptr;
    PyObject* value = PyDict_GetItemString(dict, name);
    return value;
}

bool text_equals(PyObject* text, const char* expected) {
    return text && PyUnicode_Check(text) && PyUnicode_CompareWithASCIIString(text, expected) == 0;
}

// A plain function of the module `random` with the given qualified name.
bool is_random_function(PyObject* function, const char* qualname) {
    if (!function || !PyFunction_Check(function)) return false;
    auto* f = reinterpret_cast<PyFunctionObject*>(function);
    return text_equals(f->func_qualname, qualname) && text_equals(f->func_module, "random");
}

// `random.Random` itself: the standard class directly over `_random.Random`,
// with randint -> randrange -> _randbelow_with_getrandbits -> the C
// getrandbits, none of them replaced on the class.
bool is_standard_class(PyTypeObject* type) {
    if (std::strcmp(type->tp_name, "Random") != 0) return false;
    if (!type->tp_base || std::strcmp(type->tp_base->tp_name, "_random.Random") != 0) return false;
    PyObject* dict = type->tp_dict;
    return text_equals(entry(dict, "__module__"), "random") &&
           is_random_function(entry(dict, "randint"), "Random.randint") &&
           is_random_function(entry(dict, "randrange"), "Random.randrange") &&
           is_random_function(entry(dict, "_randbelow"), "Random._randbelow_with_getrandbits") &&
           entry(dict, "getrandbits") == nullptr;
}

// The instance's own attributes do not shadow the methods a draw calls.
bool has_no_method_overrides(PyObject* instance) {
    PyObject* dict = PyObject_GenericGetDict(instance, nullptr);
    if (!dict) {
        PyErr_Clear();
        return false;
    }
    bool clean = true;
    for (const char* name : {"randint", "randrange", "_randbelow", "getrandbits"}) clean &= entry(dict, name) == nullptr;
    Py_DECREF(dict);
    return clean;
}

}  // namespace

py::object standard_generator() {
    py::object random = ns::global("random");
    if (!PyModule_CheckExact(random.ptr())) return py::object();
    PyObject* randint = entry(PyModule_GetDict(random.ptr()), "randint");
    if (!randint || !PyMethod_Check(randint)) return py::object();
    PyObject* instance = PyMethod_GET_SELF(randint);
    PyTypeObject* type = Py_TYPE(instance);
    if (!is_standard_class(type)) return py::object();
    if (PyMethod_GET_FUNCTION(randint) != entry(type->tp_dict, "randint")) return py::object();
    if (!has_no_method_overrides(instance)) return py::object();
    return py::reinterpret_borrow<py::object>(instance);
}

bool standard_round() {
    py::object round = ns::builtin("round");
    if (!PyCFunction_Check(round.ptr())) return false;
    auto* function = reinterpret_cast<PyCFunctionObject*>(round.ptr());
    PyObject* owner = function->m_self;
    if (std::strcmp(function->m_ml->ml_name, "round") != 0 || !owner || !PyModule_Check(owner)) return false;
    PyObject* name = PyModule_GetNameObject(owner);
    if (!name) {
        PyErr_Clear();
        return false;
    }
    bool builtin = text_equals(name, "builtins");
    Py_DECREF(name);
    return builtin;
}

}  // namespace velmora::analysis
