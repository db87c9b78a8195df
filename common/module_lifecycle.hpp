// The life of a module object that can exist once per process.
//
// Creation makes the module object once and serves the first interpreter
// only (another interpreter gets ImportError); a later creation request
// returns the same object. Execution happens once: executing that object
// again does nothing, executing another object raises RuntimeError. A failed
// execution is forgotten, so a later import starts afresh.
#pragma once

#include <Python.h>

#include <cstdint>

namespace common {

class ModuleLifecycle {
public:
    explicit constexpr ModuleLifecycle(const char* name) : name_(name) {}

    // The Py_mod_create slot's work.
    PyObject* create(PyObject* spec) {
        if (!check_single_interpreter()) return nullptr;
        if (executed_) return Py_NewRef(executed_);
        PyObject* name = PyObject_GetAttrString(spec, "name");
        if (!name) return nullptr;
        PyObject* module = PyModule_NewObject(name);
        Py_DECREF(name);
        return module;
    }

    enum class Start { run, done, refused };

    // Called first by the Py_mod_exec slot. `run`: execute now (the object is
    // recorded at once, so that a nested execution on another object, from
    // code the execution runs, is refused like any later one); `done`: this
    // object was executed already; `refused`: RuntimeError is set.
    Start begin_execution(PyObject* module) {
        if (executed_) {
            if (executed_ == module) return Start::done;
            PyErr_Format(PyExc_RuntimeError,
                         "Module '%s' has already been imported. Re-initialisation is not supported.", name_);
            return Start::refused;
        }
        executed_ = Py_NewRef(module);
        return Start::run;
    }

    void execution_failed() { Py_CLEAR(executed_); }

private:
    bool check_single_interpreter() {
        int64_t current = PyInterpreterState_GetID(PyInterpreterState_Get());
        if (current == -1) return false;
        if (owner_interpreter_ == -1) owner_interpreter_ = current;
        if (owner_interpreter_ == current) return true;
        PyErr_SetString(PyExc_ImportError,
                        "Interpreter change detected - this module can only be loaded into one interpreter per process.");
        return false;
    }

    const char* name_;
    int64_t owner_interpreter_ = -1;
    PyObject* executed_ = nullptr;  // strong reference
};

}  // namespace common
