// Module functions as the interpreter calls them: a body in plain C++
// (py::handle in, py::object out) behind an entry that binds the arguments
// and returns through the boundary.
//
//     def name(p1, p2, ..., pN): return body(p1, p2, ..., pN)
//
// `method<signature, body>(doc)` makes the METH_FASTCALL | METH_KEYWORDS
// table entry (parameters by position or by name, arguments.hpp);
// `single_argument_method<body>(name, doc)` the METH_O entry of a
// one-parameter function that is only ever called positionally.
#pragma once

#include <pybind11/pybind11.h>

#include <array>
#include <cstddef>
#include <string>
#include <type_traits>
#include <utility>

#include "common/boundary.hpp"
#include "common/python/arguments.hpp"

namespace common::python {

namespace py = pybind11;

template <std::size_t N>
struct Signature {
    const char* name;
    std::array<const char*, N> parameters;
};

// A doc string that opens with "name($module, parameters)\n--\n\n" gives the
// function its __text_signature__, so inspect.signature and stub checkers
// see the parameters that binding accepts (taken from the same lists);
// __doc__ holds only the text after the marker, None when there is none.
template <std::size_t N>
std::string signed_doc(const char* name, const std::array<const char*, N>& parameters, const char* doc = "") {
    std::string text = std::string(name) + "($module";
    for (const char* parameter : parameters) text += std::string(", ") + parameter;
    return text + ")\n--\n\n" + doc;
}

template <std::size_t N>
std::string signed_doc(const Signature<N>& signature, const char* doc = "") {
    return signed_doc(signature.name, signature.parameters, doc);
}

// A METH_FASTCALL function seen through the PyCFunction type of the table.
template <auto function>
PyCFunction fastcall() {
    return reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(function));
}

namespace detail {

// The body's result as a new reference; a body without a result returns None.
template <auto body, typename... Handles>
PyObject* call_body(Handles... arguments) {
    if constexpr (std::is_void_v<decltype(body(arguments...))>) {
        body(arguments...);
        return Py_NewRef(Py_None);
    } else {
        return py::object(body(arguments...)).release().ptr();
    }
}

template <const auto& signature, auto body, std::size_t... index>
PyObject* bound_call(PyObject* const* args, Py_ssize_t nargsf, PyObject* kwnames, std::index_sequence<index...>) {
    std::array<PyObject*, sizeof...(index)> bound{};
    if (!bind_arguments(signature.name, signature.parameters, args, static_cast<size_t>(nargsf), kwnames,
                        bound.data())) {
        return nullptr;
    }
    return python_boundary([&] { return call_body<body>(py::handle(bound[index])...); });
}

template <const auto& signature, auto body>
PyObject* vectorcall_entry(PyObject*, PyObject* const* args, Py_ssize_t nargsf, PyObject* kwnames) {
    return bound_call<signature, body>(args, nargsf, kwnames,
                                       std::make_index_sequence<signature.parameters.size()>{});
}

template <auto body>
PyObject* single_argument_entry(PyObject*, PyObject* argument) {
    return python_boundary([&] { return call_body<body>(py::handle(argument)); });
}

}  // namespace detail

template <const auto& signature, auto body>
PyMethodDef method(const char* doc) {
    return {signature.name, fastcall<detail::vectorcall_entry<signature, body>>(), METH_FASTCALL | METH_KEYWORDS,
            doc};
}

template <auto body>
PyMethodDef single_argument_method(const char* name, const char* doc) {
    return {name, detail::single_argument_entry<body>, METH_O, doc};
}

}  // namespace common::python
