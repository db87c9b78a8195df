// The live session from start-up to the last pass of the spin loop.
//
//     light_check(); read_history(); start_time = time.time(); label = "Velmora"
//     set_start_values(); open_chart()
//     if base_unit == 0 and not (balance < floor or balance >= target): raise ValueError
//     while True:
//         units = stake_units()
//         if a unit in play is beyond the table's maximum: break
//         total_bet = round(unit * regions, 2)
//         if not is_waiting and (balance - total_bet < floor or balance >= target): break
//         placed = place_bet(total_bet) if Kestrova.can_I_bet(casino, table) else False
//         if betting_reopened(): read the result; count it for the wait; settle it if placed
//         if balance < floor or balance >= target: break
//     finish()
//
// The stake, the stop tests, the settlement and the wait are the scheme's
// rules of common/progression.hpp, on the host's Python numbers.
//
// The loop has no clock of its own: it is paced by the host's answers to
// "has betting closed?" (bet_time_closed) and "may I bet now?" (can_I_bet)
// and by the fixed pauses below.
#include "velmora/engine/live_session.hpp"

#include "common/python/statements.hpp"
#include "common/utf8_text.hpp"
#include "velmora/endless/endless.hpp"
#include "velmora/engine/log_line.hpp"
#include "velmora/engine/table_rules.hpp"

namespace velmora::engine {

namespace python = common::python;
namespace progression = common::progression;
namespace scheme = common::scheme;

namespace {

constexpr int kNoticeGap = 7;         // seconds between the two spoken notices
constexpr double kSettleDelay = 0.2;  // after betting closed, and after a repeat
constexpr Py_ssize_t kRecentLimit = scheme::kRecentLimit;

}  // namespace

Session::Session(const StrategyArgs& args, const settings::UserSettings& settings)
    : args_(args),
      layout_(layout::build_layout()),
      host_(args_.casino, args_.table, args_.currency, args_.version),
      progression_(args_.base_unit, settings, layout_),
      placement_(host_, layout_, args_.initial_balance, progression_.balance()) {}

void Session::play() {
    light_check();
    read_history();
    start_time_ = host_.now();
    label_ = py::str("Velmora");
    set_start_values();
    open_chart();
    refuse_if_endless();
    while (play_pass()) {
    }
    finish();
}

// --- start-up -----------------------------------------------------------

// While the table is in its light condition: mute it once and speak the
// notice twice, then keep asking.
void Session::light_check() {
    bool mute_called = false;
    bool message_told = false;
    while (python::truthy(host_.is_light())) {
        if (!mute_called) {
            host_.mute();
            mute_called = true;
        }
        if (!message_told) {
            host_.speak_message();
            host_.sleep(kNoticeGap);
            host_.speak_message();
            message_told = true;
        }
    }
}

// A round has closed and the next one is open, so a new result can be read.
bool Session::betting_reopened() const {
    if (!python::truthy(host_.bet_time_closed())) return false;
    host_.sleep(kSettleDelay);
    return python::truthy(host_.can_I_bet());
}

// The table's last 13 results (oldest first), then the latest one unless it
// is the same round as the last history entry.
void Session::read_history() {
    recent_ = py::list();
    if (betting_reopened()) {
        for (int k = scheme::kHistoryLength; k >= 1; --k) recent_.append(normalize_result(host_.result_check(k)));
    }
    if (betting_reopened()) {
        py::object r14 = normalize_result(host_.result_check(1));
        const auto size = static_cast<Py_ssize_t>(recent_.size());
        if (progression::latest_joins_history(size, [&] { return python::ne(recent_[size - 1], r14); })) {
            recent_.append(r14);
        }
    }
}

void Session::set_start_values() {
    args_.initial_balance = python::round2(args_.initial_balance);
    progression_.start_balance(args_.initial_balance);
    args_.goal = python::round2(args_.goal);
    args_.max_loss = python::round2(args_.max_loss);
    lines_ = {args_.initial_balance, args_.goal, args_.max_loss};
    spin_ = 1;
    progression_.start_waiting(recent_);
}

void Session::open_chart() {
    if (!python::truthy(args_.liveStats)) return;
    chart_ = host_.open_live_chart(label_, args_.initial_balance);
    py::list xs, ys;
    xs.append(0);
    ys.append(args_.initial_balance);
    chart_->update_graph(label_, xs, ys, py::int_(0));
    chart_->keep_alive();
}

// --- the spin loop ------------------------------------------------------

// A unit of 0 stakes 0 on every spin, so the balance never moves and the
// stop tests answer as they do now: unless they stop the session already,
// the host's thread would never get it back. Refused before any chip.
void Session::refuse_if_endless() const {
    if (!endless::is_zero_amount(args_.base_unit)) return;
    if (!progression::stops_after_pass<Numbers>(progression_.balance(), lines_)) endless::refuse();
}

bool Session::play_pass() {
    if (!within_table_limits(progression_.stake_units())) return false;
    py::object total_bet = progression_.total_bet();
    if (!progression_.is_waiting() &&
        progression::stops_before_bet<Numbers>(progression_.balance(), total_bet, lines_)) {
        return false;
    }
    bool placed_bet = false;
    if (python::truthy(host_.can_I_bet())) placed_bet = place_bet(total_bet);
    read_result(placed_bet);
    return !progression::stops_after_pass<Numbers>(progression_.balance(), lines_);
}

bool Session::within_table_limits(const StakeUnits& units) const {
    return progression::within_table_limits<Numbers>(
        units, [&](scheme::LimitKind kind, const py::object& unit) { return limit_ok(host_, layout_, kind, unit); });
}

void Session::add_chart_point(py::handle stake) {
    spins_.append(py::int_(spin_ - 1));
    balances_.append(progression_.balance());
    if (python::truthy(args_.liveStats) && chart_) {
        chart_->update_graph(label_, spins_, balances_, stake);
        chart_->keep_alive();
    }
}

bool Session::place_bet(py::handle total_bet) {
    add_chart_point(progression_.is_waiting() ? py::object(py::int_(0)) : py::reinterpret_borrow<py::object>(total_bet));
    if (progression_.is_waiting()) {
        placement_.place_dummy_coin();
        return false;
    }
    const int step = progression_.step();
    if (step == 1) {
        placement_.place_splits_oldway(args_.base_unit, layout_.SPLITS);
    } else if (step == 2) {
        place_step2();
    } else if (progression_.at_ladder_start() && table_repeats_step2()) {
        place_step3_entry();
    } else {
        place_step3_equal();
    }
    last_bet_step_ = step;
    progression_.debit(total_bet);
    return true;
}

// The splits of the Step-1 round again, then the straights at one base unit.
void Session::place_step2() {
    host_.click_at_repeat(args_.initial_balance);
    host_.sleep(kSettleDelay);
    placement_.place_straights_oldway(args_.base_unit, layout_.STRAIGHTS);
}

// Repeat + double builds the Step-3 entry stake only on top of a Step-2
// round: after a Step-3 round, repeat would put that round's larger stakes
// back and the double would multiply them, far beyond the 2 base units per
// region the session books (a ladder lowered back to 2.0 by a win, or an
// entry spin that won below the peak). Those entry spins are placed like a
// continuation instead.
bool Session::table_repeats_step2() const { return last_bet_step_ == 2; }

// Splits and straights of the Step-2 round again, the corners at one base
// unit, then every stake doubled: 2 base units on all 31 regions.
void Session::place_step3_entry() {
    host_.click_at_repeat(args_.initial_balance);
    host_.sleep(kSettleDelay);
    placement_.place_corners_oldway(args_.base_unit, layout_.CORNER_TL_INDICES);
    host_.click_at_double(args_.initial_balance);
    namespace utf8 = common::utf8;
    static constexpr auto line = utf8::join("[VL] Step 3 entry: repeat + add corners + double once ", utf8::kRightArrow,
                                            " 2", utf8::kTimes, " base on all regions");
    log_line({py::str(line.data())});
}

// base_unit x step3_mult, rounded to cents, on all 31 regions in one pass.
void Session::place_step3_equal() {
    py::object per_area = progression_.placed_stake();
    placement_.place_combined_regions_equal_optimized(per_area);
    log_line({py::str("[VL] Step3 place: per-area="), python::format(per_area, ".2f"),
              py::str(" on all regions via optimize")});
}

// The newest result: typed in while the module switch `test` is set.
py::object Session::next_result() const {
    if (python::truthy(python::global("test"))) return host_.ask_result();
    return normalize_result(host_.result_check(1));
}

void Session::read_result(bool placed_bet) {
    if (!betting_reopened()) return;
    spin_ += 1;
    py::object r = next_result();
    recent_.append(r);
    const Py_ssize_t size = static_cast<Py_ssize_t>(recent_.size());
    if (size > kRecentLimit) recent_ = python::checked(PyList_GetSlice(recent_.ptr(), size - kRecentLimit, size));
    progression_.count_for_wait(r);
    if (placed_bet) progression_.settle(r);
}

}  // namespace velmora::engine
