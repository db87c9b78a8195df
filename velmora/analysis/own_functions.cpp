/*
 * Recognises the module's own functions by the address of their method table entry, so a foreign
 * built-in of the same name does not pass; until set_own_functions() supplies the table, every
 * object is refused.
 */
#include "velmora/analysis/own_functions.hpp"

#include <cstring>

namespace velmora::analysis {

namespace {

const PyMethodDef* own_functions = nullptr;

}  // namespace

void set_own_functions(const PyMethodDef* functions) { own_functions = functions; }

bool is_own_function(pybind11::handle object, const char* name) {
    if (!own_functions || !PyCFunction_Check(object.ptr())) return false;
    const PyMethodDef* definition = reinterpret_cast<PyCFunctionObject*>(object.ptr())->m_ml;
    for (const PyMethodDef* own = own_functions; own->ml_name; ++own) {
        // The name is compared as well, because one own function may be bound under another's
        // name.
        if (own == definition) return std::strcmp(own->ml_name, name) == 0;
    }
    return false;
}

}  // namespace velmora::analysis
