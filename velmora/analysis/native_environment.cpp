/*
 * Decides whether native code may stand in for `random.randint` and `round`. standard_generator()
 * narrows step by step from the module's binding to the bound method, its instance, the class
 * dictionary and the instance dictionary, and a mismatch at a step gives a null object.
 * standard_round() is a separate check of one built-in. Both read the bindings afresh on each
 * call, so an answer holds only until Python code runs again.
 */
#include "velmora/analysis/native_environment.hpp"

#include <cstring>

#include "common/python/names.hpp"

namespace velmora::analysis {

namespace python = common::python;

namespace {

// The attribute names looked at, interned once (interned strings are
// immortal: nothing to release).
struct Names {
    PyObject* randint = PyUnicode_InternFromString("randint");
    PyObject* randrange = PyUnicode_InternFromString("randrange");
    PyObject* randbelow = PyUnicode_InternFromString("_randbelow");
    PyObject* getrandbits = PyUnicode_InternFromString("getrandbits");
    PyObject* module = PyUnicode_InternFromString("__module__");
    bool complete() const { return randint && randrange && randbelow && getrandbits && module; }
};

const Names& names() {
    static const Names interned;
    if (!interned.complete()) throw py::error_already_set();
    return interned;
}

// Borrowed value of `dict[name]`, null when missing.
PyObject* entry(PyObject* dict, PyObject* name) {
    // A null or non-dict argument reads as a missing name, but a lookup that fails with an
    // exception set is thrown, so an error is not mistaken for absence.
    if (!dict || !PyDict_Check(dict)) return nullptr;
    PyObject* value = PyDict_GetItemWithError(dict, name);
    if (!value && PyErr_Occurred()) throw py::error_already_set();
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
    // A Python class carries its bare name in tp_name while a type defined in C carries the dotted
    // one, hence `Random` here and `_random.Random` for the base.
    if (std::strcmp(type->tp_name, "Random") != 0) return false;
    if (!type->tp_base || std::strcmp(type->tp_base->tp_name, "_random.Random") != 0) return false;
    PyObject* dict = type->tp_dict;
    const Names& n = names();
    // getrandbits must be absent from the class dictionary: a definition there would hide the C
    // method inherited from the base.
    return text_equals(entry(dict, n.module), "random") &&
           is_random_function(entry(dict, n.randint), "Random.randint") &&
           is_random_function(entry(dict, n.randrange), "Random.randrange") &&
           is_random_function(entry(dict, n.randbelow), "Random._randbelow_with_getrandbits") &&
           entry(dict, n.getrandbits) == nullptr;
}

// The instance's own attributes do not shadow the methods a draw calls.
bool has_no_method_overrides(PyObject* instance) {
    PyObject* dict = PyObject_GenericGetDict(instance, nullptr);
    // Without an instance dictionary to read, shadowing cannot be ruled out, so the error is
    // dropped and the answer is no.
    if (!dict) {
        PyErr_Clear();
        return false;
    }
    const Names& n = names();
    py::object owned = py::reinterpret_steal<py::object>(dict);
    return !entry(dict, n.randint) && !entry(dict, n.randrange) && !entry(dict, n.randbelow) &&
           !entry(dict, n.getrandbits);
}

}  // namespace

py::object standard_generator() {
    py::object random = python::global("random");
    // A module subclass could answer attribute access differently from its dictionary, so only the
    // exact module type is read this way.
    if (!PyModule_CheckExact(random.ptr())) return py::object();
    PyObject* randint = entry(PyModule_GetDict(random.ptr()), names().randint);
    if (!randint || !PyMethod_Check(randint)) return py::object();
    PyObject* instance = PyMethod_GET_SELF(randint);
    PyTypeObject* type = Py_TYPE(instance);
    if (!is_standard_class(type)) return py::object();
    // A method bound to the right instance can still wrap a foreign function, so it must be the
    // very object stored on the class.
    if (PyMethod_GET_FUNCTION(randint) != entry(type->tp_dict, names().randint)) return py::object();
    if (!has_no_method_overrides(instance)) return py::object();
    // The result holds its own reference, so the instance outlives a later rebinding of
    // `random.randint`.
    return py::reinterpret_borrow<py::object>(instance);
}

bool standard_round() {
    py::object round = python::builtin("round");
    if (!PyCFunction_Check(round.ptr())) return false;
    auto* function = reinterpret_cast<PyCFunctionObject*>(round.ptr());
    PyObject* owner = function->m_self;
    // A built-in function of a module keeps that module in m_self; the name alone would also match
    // a `round` from another C module.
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
