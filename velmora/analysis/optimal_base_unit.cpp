// Velmora_Optimal_Base_Unit: the table chip with the best goal probability.
//
//     print("Please wait while calculating the optimal base unit ...")
//     percentages = []
//     base_units = Kestrova.get_base_units(casino, table, currency)
//     for base_unit in base_units:
//         if base_unit <= goal and base_unit <= initial_balance and base_unit <= max_loss:
//             percentages.append(Velmora_Percentage(base_unit, ...))   # quietly
//         else:
//             percentages.append(0.0)
//     max_percentage = max(percentages)
//     index = percentages.index(max_percentage)
//     return base_units[index], max_percentage
//
// A chip of 0, for which the module's own estimate would never end, gets 0.0
// like a chip that is not eligible.
#include "velmora/analysis/analysis.hpp"
#include "velmora/analysis/goal_estimate.hpp"
#include "velmora/analysis/own_functions.hpp"
#include "velmora/host/host.hpp"
#include "common/python/names.hpp"
#include "common/python/statements.hpp"

namespace velmora::analysis {

namespace python = common::python;

namespace {

bool is_plain_number(py::handle value) {
    PyObject* v = value.ptr();
    return PyFloat_CheckExact(v) || PyLong_CheckExact(v) || PyBool_Check(v);
}

// The next chip; iterating anything but a list or tuple may run Python code.
py::object next_chip(py::handle iterator, bool plain_container, SharedGenerator& generator) {
    if (!plain_container) generator.hand_back();
    PyObject* item = PyIter_Next(iterator.ptr());
    if (!item && PyErr_Occurred()) throw py::error_already_set();
    return py::reinterpret_steal<py::object>(item);
}

bool is_eligible(py::handle chip, const SimulatorArgs& args, SharedGenerator& generator) {
    // Comparisons of plain numbers run no Python code; others may.
    if (!is_plain_number(chip) || !is_plain_number(args.goal) || !is_plain_number(args.initial_balance) ||
        !is_plain_number(args.max_loss)) {
        generator.hand_back();
    }
    return python::le(chip, args.goal) && python::le(chip, args.initial_balance) && python::le(chip, args.max_loss);
}

py::object estimate(const SimulatorArgs& args, SharedGenerator& generator) {
    py::object percentage = python::global("Velmora_Percentage");
    if (is_own_function(percentage, "Velmora_Percentage")) {
        py::object percent = estimate_goal_percentage(args, generator);
        return percent ? percent : py::float_(0.0);
    }
    generator.hand_back();
    return percentage(args.base_unit, args.initial_balance, args.goal, args.max_loss);
}

}  // namespace

py::object velmora_optimal_base_unit(py::handle casino, py::handle table, py::handle currency,
                                     py::handle initial_balance, py::handle goal, py::handle max_loss) {
    python::print_line(py::str("Please wait while calculating the optimal base unit ..."));
    py::list percentages;
    py::object base_units = host::Host(casino, table, currency).get_base_units();
    py::object iterator = py::reinterpret_steal<py::object>(PyObject_GetIter(base_units.ptr()));
    if (!iterator) throw py::error_already_set();
    const bool plain_container = PyList_CheckExact(base_units.ptr()) || PyTuple_CheckExact(base_units.ptr());

    SharedGenerator generator(0);
    while (py::object chip = next_chip(iterator, plain_container, generator)) {
        SimulatorArgs args{chip, initial_balance, goal, max_loss};
        percentages.append(is_eligible(chip, args, generator) ? estimate(args, generator) : py::float_(0.0));
    }
    generator.hand_back();

    py::object max_percentage = python::builtin("max")(percentages);
    py::object index = percentages.attr("index")(max_percentage);
    return py::make_tuple(base_units[index], max_percentage);
}

}  // namespace velmora::analysis
