// Closing a session: last chart point, outcome, duration and date, the two
// saves, the data record, the e-mail report, and the chart's own loop.
#include "velmora/engine/session.hpp"
#include "velmora/host/host.hpp"
#include "common/python/statements.hpp"

namespace velmora::engine {

namespace python = common::python;

// The label comes from the final balance alone, whatever stopped the loop.
const char* Session::outcome() const {
    if (python::ge(state_.balance, args_.initial_balance + args_.goal)) return "Won";
    if (python::lt(state_.balance, args_.initial_balance - args_.max_loss)) return "Lost";
    if (python::eq(state_.balance, args_.initial_balance)) return "Tied";
    return "Table Limit";
}

void Session::finish() {
    state_.spins.append(py::int_(state_.spin - 1));
    state_.balances.append(state_.balance);
    if (chart_ && python::truthy(args_.liveStats)) {
        host::chart(chart_, "update_graph", label_, state_.spins, state_.balances, 0);
        host::chart(chart_, "keep_alive");
    }
    py::str result(outcome());

    py::object end_time = host::now();
    py::object seconds = python::checked(PyNumber_Long((end_time - start_time_).ptr()));
    py::object total_time = host::kestrova("format_time", seconds);
    py::object formatted_date = python::global("datetime").attr("now")().attr("date")().attr("strftime")("%d/%m/%Y");

    host::kestrova("save_balance", state_.spins);
    host::kestrova("save_balance", state_.balances);
    py::list record;
    for (py::handle item : {formatted_date, args_.casino, py::object(label_), args_.base_unit, args_.initial_balance,
                            args_.goal, state_.balance, py::object(result), total_time}) {
        record.append(item);
    }
    host::kestrova("save_data", record);
    host::send_email(py::str(settings::kSenderAddress), args_.casino, args_.table, args_.to_addr, result,
                     args_.currency, args_.base_unit, args_.initial_balance, state_.balance, args_.goal, total_time,
                     label_);
    if (chart_ && python::truthy(args_.liveStats)) host::chart(chart_, "run");
}

}  // namespace velmora::engine
