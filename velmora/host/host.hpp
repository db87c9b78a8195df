// The host as a session reaches it: every Kestrova operation, the Vistrel
// chart window, the clock, the test-mode dialog and the date, each a named
// method with one line below.
//
//     Kestrova.click_on_cheval(casino, table, a, b)     host.click_on_cheval(a, b)
//     time.sleep(0.05)                                  host.sleep(0.05)
//
// Each call looks the host module (or service) up in Velmora's namespace at
// that moment, then the operation on it, and calls it with positional
// arguments. The result comes back as the Python object the host returned;
// an error raised by the host propagates unchanged (same exception object,
// traceback kept).
#pragma once

#include <pybind11/pybind11.h>

#include <utility>

#include "common/python/names.hpp"
#include "common/python/statements.hpp"

namespace velmora::host {

namespace py = pybind11;

namespace detail {

// <module-level name>.<operation>(arguments...)
template <typename... Arguments>
py::object call(const char* service, const char* operation, Arguments&&... arguments) {
    py::object function = common::python::global(service).attr(operation);
    return function(std::forward<Arguments>(arguments)...);
}

template <typename... Arguments>
py::object kestrova(const char* operation, Arguments&&... arguments) {
    return call("Kestrova", operation, std::forward<Arguments>(arguments)...);
}

}  // namespace detail

// The live chart window that Vistrel.VistrelPlot opened.
class Chart {
public:
    explicit Chart(py::object window) : window_(std::move(window)) {}

    void update_graph(py::handle label, py::handle xs, py::handle ys, py::handle stake) const {
        window_.attr("update_graph")(label, xs, ys, stake);
    }
    void keep_alive() const { window_.attr("keep_alive")(); }
    void run() const { window_.attr("run")(); }

private:
    py::object window_;
};

// The host for one table, built once per session: the values that name the
// table (casino, table, currency, version) go into every operation that
// takes them, in the host's parameter order.
class Host {
public:
    // The analysis tools know no version: their one operation takes none.
    Host(py::handle casino, py::handle table, py::handle currency, py::handle version = py::none())
        : casino_(py::reinterpret_borrow<py::object>(casino)),
          table_(py::reinterpret_borrow<py::object>(table)),
          currency_(py::reinterpret_borrow<py::object>(currency)),
          version_(py::reinterpret_borrow<py::object>(version)) {}

    // The table's state and results.
    py::object is_light() const { return at_table("is_light"); }
    py::object bet_time_closed() const { return at_table("bet_time_closed"); }
    py::object can_I_bet() const { return at_table("can_I_bet"); }
    py::object result_check(int k) const { return at_table("result_check", k); }
    py::object max_bets() const { return at_table("max_bets"); }

    // Notices.
    void mute() const { at_table("mute"); }
    void speak_message() const { detail::kestrova("speak_message"); }

    // Chips and the optimiser's plans.
    py::object get_base_units() const { return at_table("get_base_units", currency_); }
    py::object find_best_combination(py::handle amount) const {
        return at_table("find_best_combination", currency_, amount, version_);
    }
    py::object optimize_bet_placement(py::handle regions, py::handle total) const {
        return at_table("optimize_bet_placement", currency_, regions, total, version_);
    }

    // Clicks.
    void click_at_base_unit(py::handle chip, py::handle balance, py::handle initial_balance) const {
        at_table("click_at_base_unit", currency_, chip, balance, initial_balance, version_);
    }
    void click_on_cheval(py::handle a, py::handle b) const { at_table("click_on_cheval", a, b); }
    void click_on_number(py::handle number) const { at_table("click_on_number", number); }
    void click_on_square(py::handle top_left) const { at_table("click_on_square", top_left); }
    void click_on_black() const { at_table("click_on_black"); }
    void click_at_undo(py::handle balance, py::handle initial_balance) const {
        at_table("click_at_undo", balance, initial_balance);
    }
    void click_at_repeat(py::handle initial_balance) const { at_table("click_at_repeat", initial_balance, version_); }
    void click_at_double(py::handle initial_balance) const { at_table("click_at_double", initial_balance, version_); }

    // The session's record and report.
    py::object format_time(py::handle seconds) const { return detail::kestrova("format_time", seconds); }
    void save_balance(py::handle values) const { detail::kestrova("save_balance", values); }
    void save_data(py::handle record) const { detail::kestrova("save_data", record); }
    // Kestrova.send_email(casino, table, to_addr, result, currency, base_unit, initial_balance,
    //                     balance, goal, total_time, label, from_addr=sender)
    void send_email(py::handle sender, py::handle to_addr, py::handle result, py::handle base_unit,
                    py::handle initial_balance, py::handle balance, py::handle goal, py::handle total_time,
                    py::handle label) const {
        py::object operation = common::python::global("Kestrova").attr("send_email");
        operation(casino_, table_, to_addr, result, currency_, base_unit, initial_balance, balance, goal, total_time,
                  label, py::arg("from_addr") = sender);
    }

    // Vistrel.VistrelPlot("Live Stats", label, icon, initial_balance)
    Chart open_live_chart(py::handle label, py::handle initial_balance) const {
        return Chart(detail::call("Vistrel", "VistrelPlot", "Live Stats", label, "assets/Kestrova_logo.ico",
                                  initial_balance));
    }

    // time.sleep(seconds), time.time()
    template <typename Seconds>
    void sleep(Seconds seconds) const { detail::call("time", "sleep", seconds); }
    py::object now() const { return detail::call("time", "time"); }

    // Test mode: int(simpledialog.askstring("Input", "Enter the result:")) with a hidden
    // tk.Tk() root, which lives until the answer is converted.
    py::object ask_result() const {
        py::object root = detail::call("tk", "Tk");
        root.attr("withdraw")();
        py::object answer = detail::call("simpledialog", "askstring", "Input", "Enter the result:");
        return common::python::to_int(answer);
    }

    // datetime.now().date().strftime("%d/%m/%Y")
    py::object today() const { return detail::call("datetime", "now").attr("date")().attr("strftime")("%d/%m/%Y"); }

    const py::object& casino() const { return casino_; }

private:
    // Kestrova.<operation>(casino, table, arguments...)
    template <typename... Arguments>
    py::object at_table(const char* operation, Arguments&&... arguments) const {
        return detail::kestrova(operation, casino_, table_, std::forward<Arguments>(arguments)...);
    }

    py::object casino_;
    py::object table_;
    py::object currency_;
    py::object version_;
};

}  // namespace velmora::host
