// velmora_sim._odds: the simulator's native core. The Velmora scheme's exact
// odds and its seeded sessions on the simulated wheel, bold play, the best
// policy at the table, and the scheme's tables and labels that the simulator
// reads:
//
//     exact(settings, max_states, tolerance, progress=None, poll=None) -> dict
//         # the exact odds, or {"complete": False, "stopped": bool, "states": found, "held_states": n};
//         # progress(peak, states), when given, as each peak's solve begins;
//         # poll(), when given, every few milliseconds: a true result stops the solve
//     sessions(settings, first_seed, count, jobs=1, stop=None, so_far=None) -> dict
//         # totals of seeded sessions on `jobs` threads, the same for any number of them;
//         # stop(done), when given, is asked now and then and ends the run early when true;
//         # so_far: the totals of the sessions before first_seed, to continue them
//     session(settings, seed) -> (outcome, final_balance, spins, rounds, wagered)
//     bold_play(initial, goal, max_loss, even_chance_max, chips, tolerance, max_grid, poll=None) -> dict  # cents
//     wheel(seed, count) -> [int]    # random.Random(seed): [randint(0, 36) for _ in range(count)]
//     EARLIER_RESULTS = 20           # the wheel's first draws, on the table's board before a session
//     BLOCK_SESSIONS = 1024          # sessions() totals its sessions in blocks of this many: a stopped
//                                    # run ends on a block, and one continued from it adds up as one call
//     bytes_per_state() -> int
//     best_policy(...), best_policy_bytes_per_state(): best_policy_binding.cpp
//     the scheme's tables and labels, and trace(...)   (scheme_binding.cpp)
//
// `settings` is a dict with base_unit, initial_balance, goal, max_loss,
// ladder_step, straight_up_max, split_max, corner_max and wait. The interpreter
// lock stays held, but while sessions play; Ctrl-C is noticed between chunks
// of work (a few milliseconds each, 50 at most while sessions play) and raises
// KeyboardInterrupt.
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <limits>

#include "odds_core/bold_play.hpp"
#include "odds_core/exact_solver.hpp"
#include "odds_core/monte_carlo.hpp"
#include "odds_core/parallel_sessions.hpp"
#include "odds_core/scheme_binding.hpp"
#include "odds_core/solve_stopped.hpp"
#include "odds_core/worker_crew.hpp"

namespace py = pybind11;

namespace {

const auto& kOutcomes = common::scheme::kOutcomeLabels;

using odds::settings_from;

void check_signals() {
    if (PyErr_CheckSignals() != 0) throw py::error_already_set();
}

// The solver's poll: Ctrl-C as always, then the caller's `stop`, whose true
// result abandons the solve (its own exceptions pass through).
std::function<void()> poll_with(const py::object& stop) {
    if (stop.is_none()) return check_signals;
    return [&stop] {
        check_signals();
        if (py::bool_(stop())) throw odds::SolveStopped{};
    };
}

py::dict outcome_dict(const std::array<double, 4>& values) {
    py::dict out;
    for (int k = 0; k < 4; ++k) out[kOutcomes[k]] = values[k];
    return out;
}

py::dict exact_dict(const odds::ExactResult& r) {
    py::dict out;
    out["complete"] = r.complete;
    out["stopped"] = r.stopped;
    out["states"] = r.states;
    out["held_states"] = r.held_states;
    if (!r.complete) return out;
    out["peaks"] = r.peaks;
    out["outcomes"] = outcome_dict(r.outcome);
    out["expected_final_balance"] = r.expected_final;
    out["expected_spins"] = r.expected_spins;
    out["expected_wagered"] = r.expected_wagered;
    out["expected_resets"] = r.expected_resets;
    out["first_pass_stops_at_limit"] = r.first_pass_stops_at_limit;
    out["unresolved"] = r.unresolved;
    out["sweeps"] = r.sweeps;
    out["bytes"] = r.bytes;
    out["final_balances"] = r.final_balances;
    return out;
}

py::dict exact(const py::dict& settings, std::size_t max_states, double tolerance, const py::object& progress,
              const py::object& poll) {
    odds::ExactProgress report;
    if (!progress.is_none())
        report = [&progress](double peak, std::size_t states) { progress(peak, states); };
    return exact_dict(odds::solve_exact(settings_from(settings), max_states, tolerance, poll_with(poll), report));
}

py::dict totals_dict(const odds::SessionTotals& t) {
    py::dict out;
    std::array<double, 4> counts{};
    for (int k = 0; k < 4; ++k) counts[k] = static_cast<double>(t.outcome[k]);
    out["sessions"] = t.sessions;
    out["outcomes"] = outcome_dict(counts);
    out["final_sum"] = t.final_sum;
    out["final_square_sum"] = t.final_square_sum;
    out["spins"] = t.spins;
    out["rounds"] = t.rounds;
    out["wagered"] = t.wagered;
    return out;
}

odds::SessionTotals totals_from(const py::dict& d) {
    odds::SessionTotals t;
    t.sessions = d["sessions"].cast<std::int64_t>();
    const py::dict outcomes = d["outcomes"].cast<py::dict>();
    for (int k = 0; k < 4; ++k) t.outcome[k] = static_cast<std::int64_t>(outcomes[kOutcomes[k]].cast<double>());
    t.final_sum = d["final_sum"].cast<double>();
    t.final_square_sum = d["final_square_sum"].cast<double>();
    t.spins = d["spins"].cast<double>();
    t.rounds = d["rounds"].cast<double>();
    t.wagered = d["wagered"].cast<double>();
    return t;
}

py::dict sessions(const py::dict& settings, std::int64_t first_seed, std::int64_t count, std::int64_t jobs,
                  const py::object& stop, const py::object& so_far) {
    if (count < 0) throw py::value_error("count must not be negative");
    if (jobs < 1) throw py::value_error("jobs must be at least 1");
    if (count > 0 && first_seed > std::numeric_limits<std::int64_t>::max() - (count - 1))
        throw py::value_error("the seeds run past the largest 64-bit integer");
    const odds::Settings parsed = settings_from(settings);
    const odds::SessionTotals before = so_far.is_none() ? odds::SessionTotals{} : totals_from(so_far.cast<py::dict>());
    // A Python error met while polling stays set, and the run is stopped;
    // it is raised once the workers have ended and the lock is held again.
    bool raised = false;
    const odds::SessionPoll poll = [&](std::int64_t done) {
        py::gil_scoped_acquire held;
        if (PyErr_CheckSignals() != 0) {
            raised = true;
            return true;
        }
        if (stop.is_none()) return false;
        PyObject* answer = PyObject_CallOneArg(stop.ptr(), py::int_(done).ptr());
        const int truth = answer == nullptr ? -1 : PyObject_IsTrue(answer);
        Py_XDECREF(answer);
        raised = truth < 0;
        return truth != 0;
    };
    odds::SessionTotals totals;
    {
        py::gil_scoped_release released;
        const int threads = static_cast<int>(std::min(jobs, odds::kMostWorkers));
        totals = odds::play_sessions(parsed, first_seed, count, threads, poll, before);
    }
    if (raised) throw py::error_already_set();
    check_signals();
    return totals_dict(totals);
}

py::tuple session(const py::dict& settings, std::int64_t seed) {
    odds::Model model(settings_from(settings));
    const odds::SessionEnd end = odds::play_session(model, seed);
    return py::make_tuple(kOutcomes[static_cast<int>(end.outcome)], end.final_balance, end.spins, end.rounds, end.wagered);
}

py::dict bold_play(std::int64_t initial, std::int64_t goal, std::int64_t max_loss, std::int64_t even_chance_max,
                   const std::vector<std::int64_t>& chips, double tolerance, std::size_t max_grid,
                   const py::object& poll) {
    odds::BoldPlaySettings s{initial, goal, max_loss, even_chance_max, chips};
    for (std::int64_t chip : chips)
        if (chip <= 0) throw py::value_error("chip values must be positive cents");
    odds::BoldPlayResult r;
    bool stopped = false;
    try {
        r = odds::solve_bold_play(s, max_grid, tolerance, poll_with(poll));
    } catch (const odds::SolveStopped&) {
        stopped = true;
    }
    py::dict out;
    out["solved"] = r.solved;
    out["stopped"] = stopped;
    out["won"] = r.won;
    out["expected_final_cents"] = r.expected_final;
    out["sweeps"] = r.sweeps;
    return out;
}

}  // namespace

void bind_best_policy(py::module_& m);  // best_policy_binding.cpp

PYBIND11_MODULE(_odds, m) {
    m.doc() =
        "The simulator's native core: the Velmora scheme's exact odds and its seeded sessions on the simulated "
        "wheel, bold play, the best policy at the table, and the scheme's tables and labels that the simulator reads.";
    m.def("exact", &exact, py::arg("settings"), py::arg("max_states"), py::arg("tolerance"),
          py::arg("progress") = py::none(), py::arg("poll") = py::none());
    m.def("sessions", &sessions, py::arg("settings"), py::arg("first_seed"), py::arg("count"), py::arg("jobs") = 1,
          py::arg("stop") = py::none(), py::arg("so_far") = py::none());
    m.def("session", &session, py::arg("settings"), py::arg("seed"));
    m.def("bold_play", &bold_play, py::arg("initial"), py::arg("goal"), py::arg("max_loss"), py::arg("even_chance_max"),
          py::arg("chips"), py::arg("tolerance"), py::arg("max_grid"), py::arg("poll") = py::none());
    m.def("wheel", &odds::wheel_results, py::arg("seed"), py::arg("count"));
    m.attr("EARLIER_RESULTS") = odds::kEarlierResults;
    m.attr("BLOCK_SESSIONS") = odds::kBlockSessions;
    m.def("bytes_per_state", &odds::exact_bytes_per_state);
    bind_best_policy(m);
    odds::bind_scheme(m);
}
