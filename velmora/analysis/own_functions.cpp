#include "velmora/analysis/own_functions.hpp"

#include <cstring>

#include "velmora/module/functions.hpp"

namespace velmora::analysis {

bool is_own_function(pybind11::handle object, const char* name) {
    if (!PyCFunction_Check(object.ptr())) return false;
    PyMethodDef* definition = reinterpret_cast<PyCFunctionObject*>(object.ptr())->m_ml;
    for (PyMethodDef* own = module::public_functions(); own->ml_name; ++own) {
        if (own == definition) return std::strcmp(own->ml_name, name) == 0;
    }
    return false;
}

}  // namespace velmora::analysis
