// Closing a session:
//
//     add_chart_point(0)
//     result = outcome()
//     total_time = Kestrova.format_time(int(time.time() - start_time))
//     formatted_date = datetime.now().date().strftime("%d/%m/%Y")
//     Kestrova.save_balance(spins); Kestrova.save_balance(balances)
//     Kestrova.save_data([formatted_date, casino, label, base_unit, initial_balance,
//                         goal, balance, result, total_time])
//     Kestrova.send_email(casino, table, to_addr, result, currency, base_unit, initial_balance,
//                         balance, goal, total_time, label, from_addr=SENDER_ADDRESS)
//     if live chart: chart.run()
#include "velmora/engine/live_session.hpp"

#include "common/python/statements.hpp"

namespace velmora::engine {

namespace python = common::python;
namespace progression = common::progression;

namespace {

// Sender of every end-of-session e-mail report (`from_addr`): one fixed
// address for every session and every user.
constexpr const char kSenderAddress[] = "velmora-reports@example.com";

}  // namespace

void Session::finish() {
    add_chart_point(py::int_(0));
    // The label comes from the final balance alone, whatever stopped the loop.
    py::str result(common::scheme::outcome_label(progression::outcome<Numbers>(progression_.balance(), lines_)));

    py::object seconds = python::to_int(host_.now() - start_time_);
    py::object total_time = host_.format_time(seconds);
    py::object formatted_date = host_.today();

    host_.save_balance(spins_);
    host_.save_balance(balances_);
    const py::object& balance = progression_.balance();
    py::list record;
    for (py::handle item : {formatted_date, args_.casino, py::object(label_), args_.base_unit, args_.initial_balance,
                            args_.goal, balance, py::object(result), total_time}) {
        record.append(item);
    }
    host_.save_data(record);
    host_.send_email(py::str(kSenderAddress), args_.to_addr, result, args_.base_unit, args_.initial_balance,
                     balance, args_.goal, total_time, label_);
    if (python::truthy(args_.liveStats) && chart_) chart_->run();
}

}  // namespace velmora::engine
