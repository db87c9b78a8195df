// The best policy's functions of velmora_sim._odds (amounts in cents):
//
//     best_policy(initial, goal, max_loss, chips, maximums, most_regions, poll=None, most_iterations=-1,
//                 jobs=1) -> dict
//         "solved", "step", "start", "top", "won", "gap", "residual",
//         "residual_per_cell", "evaluation_error", "expected_spins",
//         "expected_wagered_cents", "iterations", "sweeps", "layouts", "bytes",
//         "value" (per cell 0 .. top), "kind", "regions", "stake_cents" (per cell below top)
//     best_policy_size(initial, goal, max_loss, chips, maximums, most_regions) -> dict
//         "cells", "layouts", "pairs" (of a cell and a layout allowed there): what the solve's time grows with
//     best_policy_bytes_per_state() -> int
//
// `maximums` and `most_regions` have one entry per table-limit kind.
// `poll(improvements)`, a callable, is called now and then during the solve
// (after the check for Ctrl-C) with the policy improvements made so far; an
// exception it raises abandons the solve and reaches the caller.
// `most_iterations` stops policy iteration early: a policy short of the
// optimum, with its certificate (for tests of the certificate).
// `jobs` threads (at most kMostWorkers) sweep the layouts of every cell; the
// result is the same on any number of them. The interpreter's lock stays held: only the calling
// thread calls back into Python, the workers compute.
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <algorithm>

#include "odds_core/best_policy.hpp"
#include "odds_core/worker_crew.hpp"

namespace py = pybind11;

namespace {

template <typename T>
std::array<T, odds::kLimitKinds> per_kind(const std::vector<T>& values, const char* name) {
    if (values.size() != odds::kLimitKinds)
        throw py::value_error(std::string(name) + " must have one entry per table-limit kind (7)");
    std::array<T, odds::kLimitKinds> out{};
    std::copy(values.begin(), values.end(), out.begin());
    return out;
}

odds::PolicySettings policy_settings(std::int64_t initial, std::int64_t goal, std::int64_t max_loss,
                                     const std::vector<std::int64_t>& chips,
                                     const std::vector<std::int64_t>& maximums, const std::vector<int>& most_regions) {
    if (chips.empty()) throw py::value_error("the table has no chips");
    for (std::int64_t chip : chips)
        if (chip <= 0) throw py::value_error("chip values must be positive cents");
    if (goal < 0 || max_loss < 0) throw py::value_error("the goal and the loss limit cannot be negative");
    return {initial, goal, max_loss, chips, per_kind(maximums, "maximums"), per_kind(most_regions, "most_regions")};
}

void check_signals() {
    if (PyErr_CheckSignals() != 0) throw py::error_already_set();
}

py::dict best_policy(std::int64_t initial, std::int64_t goal, std::int64_t max_loss,
                     const std::vector<std::int64_t>& chips, const std::vector<std::int64_t>& maximums,
                     const std::vector<int>& most_regions, const py::object& poll, int most_iterations, std::int64_t jobs) {
    auto settings = policy_settings(initial, goal, max_loss, chips, maximums, most_regions);
    if (jobs < 1) throw py::value_error("jobs must be at least 1");
    settings.most_iterations = most_iterations;
    settings.threads = static_cast<int>(std::min(jobs, odds::kMostWorkers));
    const auto polled = [&poll](int improvements) {
        check_signals();
        if (!poll.is_none()) poll(improvements);
    };
    const odds::PolicyResult r = odds::solve_best_policy(settings, polled);
    py::dict out;
    out["solved"] = r.solved;
    if (!r.solved) return out;
    out["step"] = r.step;
    out["start"] = r.start;
    out["top"] = r.top;
    out["won"] = r.won;
    out["gap"] = r.gap;
    out["residual"] = r.residual;
    out["residual_per_cell"] = r.residual_per_cell;
    out["evaluation_error"] = r.evaluation_error;
    out["expected_spins"] = r.expected_spins;
    out["expected_wagered_cents"] = r.expected_wagered;
    out["iterations"] = r.iterations;
    out["sweeps"] = r.sweeps;
    out["layouts"] = r.layouts;
    out["bytes"] = r.bytes;
    out["value"] = r.value;
    out["kind"] = r.kind;
    out["regions"] = r.regions;
    out["stake_cents"] = r.stake;
    return out;
}

py::dict best_policy_size(std::int64_t initial, std::int64_t goal, std::int64_t max_loss,
                          const std::vector<std::int64_t>& chips, const std::vector<std::int64_t>& maximums,
                          const std::vector<int>& most_regions) {
    const auto size = odds::best_policy_size(policy_settings(initial, goal, max_loss, chips, maximums, most_regions));
    py::dict out;
    out["cells"] = size.cells;
    out["layouts"] = size.layouts;
    out["pairs"] = size.pairs;
    return out;
}

}  // namespace

void bind_best_policy(py::module_& m) {
    m.def("best_policy", &best_policy, py::arg("initial"), py::arg("goal"), py::arg("max_loss"), py::arg("chips"),
          py::arg("maximums"), py::arg("most_regions"), py::arg("poll") = py::none(), py::arg("most_iterations") = -1,
          py::arg("jobs") = 1);
    m.def("best_policy_size", &best_policy_size, py::arg("initial"), py::arg("goal"), py::arg("max_loss"),
          py::arg("chips"), py::arg("maximums"), py::arg("most_regions"));
    m.def("best_policy_bytes_per_state", &odds::best_policy_bytes_per_state);
}
