// In Python terms (the rules themselves are common/progression.hpp's):
//
//     def settle(r):
//         p = payout(r)
//         if p > 0.0: after_win(p) else: after_loss()
//
//     def after_win(p):        # ... and on a Step-3 win below the peak:
//         print(f"[VL] Step3 win: not in profit, ladder {prev} → {step3_mult} (−{step3_inc})")
//
//     def after_loss():        # on entering Step 3, and on a Step-3 loss:
//         print(f"[VL] Enter Step 3: ladder = {step3_mult}")
//         print(f"[VL] Step3 loss: ladder {prev} → {step3_mult} (+{step3_inc})")
#include "velmora/engine/live_progression.hpp"

#include "common/python/statements.hpp"
#include "common/utf8_text.hpp"
#include "velmora/engine/log_line.hpp"
#include "velmora/engine/table_rules.hpp"

namespace velmora::engine {

namespace python = common::python;
namespace progression = common::progression;
namespace scheme = common::scheme;

using progression::Move;

namespace {

namespace utf8 = common::utf8;

constexpr auto kArrow = utf8::join(" ", utf8::kRightArrow, " ");
constexpr auto kLessBy = utf8::join(" (", utf8::kMinusSign);

void log_ladder_move(const char* what, py::handle prev, py::handle now, const char* sign, py::handle step) {
    log_line({py::str(what), python::str_of(prev), py::str(kArrow.data()), python::str_of(now), py::str(sign),
              python::str_of(step), py::str(")")});
}

// What the regions make of a result: the results are Python ints; one too
// large for a machine word is in no region, like any number off the table.
scheme::Hits hits_of(py::handle r) {
    int overflow = 0;
    const long long number = PyLong_AsLongLongAndOverflow(r.ptr(), &overflow);
    if (number == -1 && PyErr_Occurred()) throw py::error_already_set();
    if (overflow != 0) return {};
    return scheme::hits_of(number);
}

}  // namespace

Progression::Progression(const py::object& base_unit, const settings::UserSettings& settings,
                         const layout::Layout& layout)
    : base_unit_(base_unit),
      ladder_step_(settings.step3_inc),
      layout_(layout),
      ladder_(progression::ladder_start<Numbers>()),
      wait_(settings.waitN) {}

bool Progression::at_ladder_start() const { return progression::at_ladder_start<Numbers>(ladder_); }

StakeUnits Progression::stake_units() const {
    return progression::stake_units<Numbers>(step_, base_unit_, ladder_);
}

py::object Progression::total_bet() const { return progression::total_bet<Numbers>(step_, base_unit_, ladder_); }

py::object Progression::placed_stake() const {
    return progression::placed_stake<Numbers>(progression::unit_at<Numbers>(step_, base_unit_, ladder_));
}

void Progression::debit(py::handle total_bet) {
    balance_ = progression::debit<Numbers>(balance_, py::reinterpret_borrow<py::object>(total_bet));
}

void Progression::settle(py::handle r) {
    const py::object won = progression::payout<Numbers>(step_, base_unit_, ladder_, hits_of(r));
    const Move move = progression::settle<Numbers>(step_, balance_, last_peak_, progression::is_win<Numbers>(won),
                                                   [&] { return progression::credit<Numbers>(won); });
    const py::object prev = ladder_;
    ladder_ = progression::ladder_after<Numbers>(move, ladder_, ladder_step_);
    if (move == Move::Reset) wait_.restart();
    log_move(move, prev);
}

void Progression::log_move(Move move, const py::object& prev) const {
    switch (move) {
        case Move::EnterStep3:
            log_line({py::str("[VL] Enter Step 3: ladder = "), python::str_of(ladder_)});
            break;
        case Move::LadderUp:
            log_ladder_move("[VL] Step3 loss: ladder ", prev, ladder_, " (+", ladder_step_);
            break;
        case Move::LadderDown:
            log_ladder_move("[VL] Step3 win: not in profit, ladder ", prev, ladder_, kLessBy.data(), ladder_step_);
            break;
        case Move::Reset:
        case Move::NextStep:
            break;
    }
}

// --- balance and waiting ------------------------------------------------

void Progression::start_balance(py::handle initial_balance) {
    balance_ = py::reinterpret_borrow<py::object>(initial_balance);
    last_peak_ = balance_;
}

void Progression::start_waiting(py::handle recent) {
    wait_.start([&] {
        py::object misses = tail_misses_vs_17(recent);
        return misses.cast<long long>();
    });
}

void Progression::count_for_wait(py::handle r) { wait_.count(hits_of(r).straight); }

// Results at the end of the list that miss the 16 straight-up numbers.
py::object Progression::tail_misses_vs_17(py::handle recent_list) const {
    py::list entries(py::reinterpret_borrow<py::object>(recent_list));
    const auto size = static_cast<long long>(entries.size());
    return py::int_(progression::tail_misses(size, [&](long long k) {
        return python::contains(layout_.STRAIGHT_SET, normalize_result(entries[size - 1 - k]));
    }));
}

}  // namespace velmora::engine
