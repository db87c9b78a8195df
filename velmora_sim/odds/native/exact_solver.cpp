// The exact odds, one peak at a time (see exact_solver.hpp).
//
//     waiting = {start: 1.0}                      # probability at entry states of peaks not yet solved
//     while waiting:
//         peak = lowest peak in waiting
//         states = search from its entry states   # successors of higher peaks go to `waiting`,
//                                                 # sessions that end go to their final balance
//         for component in strongly connected components, in topological order:
//             play its states until its share of probability has left it
//         forget the peak's states
#include "velmora_sim/odds/native/exact_solver.hpp"

#include <algorithm>
#include <cmath>
#include <compare>
#include <map>
#include <stdexcept>
#include <unordered_map>

#include "velmora_sim/odds/native/state_table.hpp"
#include "velmora_sim/odds/native/successors.hpp"

namespace odds {

namespace {

enum Kind : std::uint8_t { kBetting, kStopsAtLimit, kStopsBeforeBet };

struct Edge {
    std::uint32_t to;      // a state of this peak, or an index into the peak's exits
    std::uint8_t pockets;  // how many of the 37 results take the edge
    bool reset;
};

// pockets / 37, each correctly rounded
const std::array<double, kPockets + 1> kShare = [] {
    std::array<double, kPockets + 1> share{};
    for (int p = 0; p <= kPockets; ++p) share[p] = p / static_cast<double>(kPockets);
    return share;
}();

// An entry state of a higher peak; ordered by peak first, so the lowest peak waiting comes first.
struct WaitingKey {
    std::int32_t peak;
    std::int32_t balance;
    std::uint32_t ladder_step;
    auto operator<=>(const WaitingKey&) const = default;
};

// A sum of many small terms that keeps the rounding error of each addition
// (Neumaier's compensated summation): the probability of a final balance
// gathers millions of exits, and plain sums drift by more than 1e-12.
class Sum {
public:
    void add(double term) {
        const double total = total_ + term;
        error_ += std::fabs(total_) >= std::fabs(term) ? (total_ - total) + term : (term - total) + total_;
        total_ = total;
    }
    double value() const { return total_ + error_; }

private:
    double total_ = 0;
    double error_ = 0;
};

struct FinalBalance {
    Sum probability;
    bool ended_by_spin = false;  // some spin ends a session here: a state of its own
};

constexpr std::uint32_t kUnvisited = 0xffffffffu;
constexpr std::uint32_t kDone = 0xffffffffu;  // a state's link once its component is complete
constexpr double kRatiosAgree = 0.05;   // relative difference of two passes' ratios taken as settled
constexpr double kLargestRatio = 0.99;  // past it, passes to the end are as quick as a leap

// Rough sizes of a node of the standard maps, for the memory figure.
constexpr std::size_t kWaitingNodeBytes = 64;
constexpr std::size_t kFinalNodeBytes = 56;

class PeakByPeak {
public:
    PeakByPeak(const Settings& settings, std::size_t max_states, double tolerance, const std::function<void()>& poll)
        : model_(settings), origin_(to_cents(model_.initial())), max_states_(max_states), tolerance_(tolerance),
          poll_(poll) {}

    ExactResult run();

private:
    bool search();
    void expand(std::uint32_t number);
    void link(const StateKey& to, int pockets);
    void exit_to_final(std::int64_t cents, bool by_spin, int pockets);
    std::uint32_t add(const StateKey& key);
    void order_components();
    void lay_out();
    void solve_components();
    void solve_cycles(std::uint32_t begin, std::uint32_t end);
    void play(std::uint32_t at);
    void pass_on_visits();
    void forget_peak();
    std::size_t bytes_held() const;
    std::size_t states_found() const { return solved_states_ + table_.size() + waiting_.size() + ended_by_spin_; }
    void every(std::size_t work);

    Model model_;
    const std::int64_t origin_;
    const std::size_t max_states_;
    const double tolerance_;
    const std::function<void()>& poll_;
    ExactResult result_;

    std::map<WaitingKey, Sum> waiting_;
    std::unordered_map<std::int64_t, FinalBalance> finals_;  // by cents
    std::size_t ended_by_spin_ = 0;
    std::size_t solved_states_ = 0;
    std::size_t work_ = 0;
    Sum spins_, wagered_, resets_;  // of the peaks solved

    // The peak being solved, its states by number: each state's edges to
    // states of this peak, and to its exits (a final balance or a waiting
    // entry), where probability leaves the peak.
    std::int32_t peak_ = 0;
    StateTable table_;
    std::vector<std::uint8_t> kind_;
    std::vector<std::pair<std::uint32_t, double>> entries_;  // (state, probability that entered the peak there)
    std::vector<std::uint32_t> first_edge_, first_exit_;
    std::vector<Edge> edges_, exit_edges_;
    std::vector<Sum*> exits_;

    // Strongly connected components: `order_` holds them one after another,
    // `component_end_` where each ends.
    std::vector<std::uint32_t> index_, low_, stack_, order_, component_end_, postorder_;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> calls_;  // (state, next edge)

    // The peak's states laid out in the order they are played: position k
    // is order_[n - 1 - k], so each component is a run of positions, and
    // its edges within the peak as (position, pockets).
    std::vector<std::uint32_t> position_, first_move_, move_to_;
    std::vector<std::uint8_t> move_pockets_;
    std::vector<double> mass_;    // probability waiting to be played, by position
    std::vector<double> visits_;  // probability played, by position
    std::vector<double> extra_;   // probability played beyond what was left, by position in a component
};

void PeakByPeak::every(std::size_t work) {
    work_ += work;
    if (work_ > (1u << 18)) {
        poll_();
        work_ = 0;
    }
}

std::uint32_t PeakByPeak::add(const StateKey& key) {
    bool added = false;
    return table_.find_or_add(key, added);
}

void PeakByPeak::exit_to_final(std::int64_t cents, bool by_spin, int pockets) {
    FinalBalance& final = finals_[cents];
    if (by_spin && !final.ended_by_spin) {
        final.ended_by_spin = true;
        ++ended_by_spin_;
    }
    exits_.push_back(&final.probability);
    exit_edges_.push_back({static_cast<std::uint32_t>(exits_.size() - 1), static_cast<std::uint8_t>(pockets), false});
}

void PeakByPeak::link(const StateKey& to, int pockets) {
    if (to.step() == 0) {
        exit_to_final(origin_ + to.balance, true, pockets);
        return;
    }
    // A move to Step 1 is a reset; after it a session that waits for misses waits again.
    const bool reset = to.step() == 1 && model_.plan(1, to.ladder()).within_limits;
    if (to.peak == peak_) {
        edges_.push_back({add(to), static_cast<std::uint8_t>(pockets), reset});
        return;
    }
    if (to.peak < peak_) throw std::logic_error("a spin lowered the peak");
    exits_.push_back(&waiting_[{to.peak, to.balance, to.ladder_step}]);
    exit_edges_.push_back({static_cast<std::uint32_t>(exits_.size() - 1), static_cast<std::uint8_t>(pockets), reset});
}

// Adds the edges of state `number`.
void PeakByPeak::expand(std::uint32_t number) {
    const StateKey key = table_[number];
    const Plan& plan = model_.plan(static_cast<int>(key.step()), key.ladder());
    Kind kind = kBetting;
    if (!plan.within_limits) {
        kind = kStopsAtLimit;
    } else if (model_.stops_before_bet(from_cents(origin_ + key.balance), plan)) {
        kind = kStopsBeforeBet;
    }
    kind_.push_back(kind);
    if (kind != kBetting) {
        exit_to_final(origin_ + key.balance, false, kPockets);
    } else {
        const Successors next = successors(model_, key, plan, origin_);
        for (int k = 0; k < next.count; ++k) table_.prefetch(next.next[k].to);
        for (int k = 0; k < next.count; ++k) link(next.next[k].to, next.next[k].pockets);
    }
    first_edge_.push_back(static_cast<std::uint32_t>(edges_.size()));
    first_exit_.push_back(static_cast<std::uint32_t>(exit_edges_.size()));
}

// Finds the peak's states from its entry states; false when there are more than the budget.
bool PeakByPeak::search() {
    for (std::uint32_t number = 0; number < table_.size(); ++number) {
        expand(number);
        if (table_.size() > max_states_) return false;
        every(8);
    }
    return true;
}

// Tarjan's strongly connected components over the peak's own edges,
// without recursion. Each component is complete when found, so they are
// found in reverse topological order. Also the order in which the search
// finished the states (its postorder), and each state's component.
void PeakByPeak::order_components() {
    const std::size_t count = table_.size();
    index_.assign(count, kUnvisited);
    low_.assign(count, 0);
    std::uint32_t next_index = 0;
    auto visit = [&](std::uint32_t v) {
        index_[v] = low_[v] = next_index++;
        stack_.push_back(v);
        calls_.emplace_back(v, first_edge_[v]);
        every(4);
    };
    for (std::uint32_t root = 0; root < count; ++root) {
        if (index_[root] != kUnvisited) continue;
        visit(root);
        while (!calls_.empty()) {
            const std::uint32_t v = calls_.back().first;
            std::uint32_t e = calls_.back().second;
            bool descended = false;
            while (e < first_edge_[v + 1]) {
                const std::uint32_t w = edges_[e++].to;
                if (index_[w] == kUnvisited) {
                    calls_.back().second = e;
                    visit(w);
                    descended = true;
                    break;
                }
                low_[v] = std::min(low_[v], low_[w]);  // kDone once w's component is complete
            }
            if (descended) continue;
            calls_.pop_back();
            postorder_.push_back(v);
            if (low_[v] == index_[v]) {
                const auto component = static_cast<std::uint32_t>(component_end_.size());
                std::uint32_t w;
                do {
                    w = stack_.back();
                    stack_.pop_back();
                    order_.push_back(w);
                    low_[w] = kDone;
                    index_[w] = component;  // no longer asked for once w's component is complete
                } while (w != v);
                component_end_.push_back(static_cast<std::uint32_t>(order_.size()));
            }
            if (!calls_.empty()) {
                const std::uint32_t u = calls_.back().first;
                low_[u] = std::min(low_[u], low_[v]);
            }
        }
    }
}

// The states in the order they are played, with their edges within the
// peak as (position, pockets): a pass then reads them front to back. Within
// a component the states follow the reverse of the search's postorder, so
// that an edge leads back only where it closes a cycle (a search's back
// edge) and a pass carries probability as far as it can.
void PeakByPeak::lay_out() {
    const auto count = static_cast<std::uint32_t>(table_.size());
    for (std::size_t c = 0; c < component_end_.size(); ++c) low_[c] = count - component_end_[c];  // next position
    for (std::size_t k = postorder_.size(); k-- > 0;) {
        const std::uint32_t v = postorder_[k];
        order_[count - 1 - low_[index_[v]]++] = v;
    }
    position_.resize(count);
    for (std::uint32_t k = 0; k < count; ++k) position_[order_[count - 1 - k]] = k;
    first_move_.assign(1, 0);
    for (std::uint32_t k = 0; k < count; ++k) {
        const std::uint32_t v = order_[count - 1 - k];
        for (std::uint32_t e = first_edge_[v]; e < first_edge_[v + 1]; ++e) {
            move_to_.push_back(position_[edges_[e].to]);
            move_pockets_.push_back(edges_[e].pockets);
        }
        first_move_.push_back(static_cast<std::uint32_t>(move_to_.size()));
    }
    mass_.assign(count, 0.0);
    visits_.assign(count, 0.0);
    for (auto [v, mass] : entries_) mass_[position_[v]] += mass;
    every(count);
}

void PeakByPeak::play(std::uint32_t at) {
    const double mass = mass_[at];
    if (mass == 0.0) return;
    mass_[at] = 0.0;
    visits_[at] += mass;
    for (std::uint32_t e = first_move_[at]; e < first_move_[at + 1]; ++e)
        mass_[move_to_[e]] += mass * kShare[move_pockets_[e]];
}

// Components in topological order, so that probability enters each one
// only from those before it. A state without a cycle is played once; the
// states of a component with cycles are played pass after pass, until no
// more than `tolerance_` of what entered the component is left in it.
// Then the probability each state played is passed on to the peak's exits.
void PeakByPeak::solve_components() {
    const auto count = static_cast<std::uint32_t>(table_.size());
    for (std::size_t c = component_end_.size(); c-- > 0;) {
        const std::uint32_t end = count - (c == 0 ? 0 : component_end_[c - 1]);
        const std::uint32_t begin = count - component_end_[c];
        every(end - begin);
        if (end - begin == 1) {
            play(begin);
            if (mass_[begin] == 0.0) continue;  // no loop to itself
        }
        solve_cycles(begin, end);
    }
    pass_on_visits();
}

// Pass after pass, what is left in a component shrinks by a ratio q that
// settles as the slowest way back dominates. Once two passes agree on q,
// a pass plays what is left divided by (1 - q): the rest of the geometric
// series at once. The extra probability played is exact as long as it is
// taken back afterwards (the passes are linear), so it is subtracted from
// what that pass leaves; what remains is the error of the estimate, small
// and of either sign, and the passes go on until it is below the tolerance.
void PeakByPeak::solve_cycles(std::uint32_t begin, std::uint32_t end) {
    double entered = 0.0;
    for (std::uint32_t k = begin; k < end; ++k) entered += std::fabs(mass_[k]);
    double last = entered, ratio = 0.0, last_ratio = 0.0;
    for (;;) {
        const bool leap = last_ratio > 0.0 && std::fabs(ratio - last_ratio) < kRatiosAgree * ratio &&
                          ratio < kLargestRatio;
        if (leap) {
            extra_.resize(end - begin);
            const double rest = ratio / (1.0 - ratio);
            for (std::uint32_t k = begin; k < end; ++k) {
                extra_[k - begin] = mass_[k] * rest;
                mass_[k] += extra_[k - begin];
            }
        }
        for (std::uint32_t k = begin; k < end; ++k) play(k);
        ++result_.sweeps;
        if (leap)
            for (std::uint32_t k = begin; k < end; ++k) mass_[k] -= extra_[k - begin];
        double left = 0.0;
        for (std::uint32_t k = begin; k < end; ++k) left += std::fabs(mass_[k]);
        every(end - begin);
        if (left <= tolerance_ * entered) {
            result_.unresolved += left;
            for (std::uint32_t k = begin; k < end; ++k) mass_[k] = 0.0;
            return;
        }
        last_ratio = leap ? 0.0 : ratio;  // after a leap, q is measured afresh
        ratio = leap ? 0.0 : left / last;
        last = left;
    }
}

// What the peak's states played: the spins and stakes, the resets, and
// the probability that leaves the peak by each exit.
void PeakByPeak::pass_on_visits() {
    Sum spins, wagered, resets;
    for (std::uint32_t v = 0; v < table_.size(); ++v) {
        const double visits = visits_[position_[v]];
        if (visits == 0.0) continue;
        if (kind_[v] == kBetting) {
            spins.add(visits);
            const StateKey& key = table_[v];
            wagered.add(visits * model_.plan(static_cast<int>(key.step()), key.ladder()).total_bet);
        }
        for (std::uint32_t e = first_edge_[v]; e < first_edge_[v + 1]; ++e)
            if (edges_[e].reset) resets.add(visits * kShare[edges_[e].pockets]);
        for (std::uint32_t e = first_exit_[v]; e < first_exit_[v + 1]; ++e) {
            const Edge& edge = exit_edges_[e];
            const double share = visits * kShare[edge.pockets];
            exits_[edge.to]->add(share);
            if (edge.reset) resets.add(share);
        }
    }
    every(table_.size());
    spins_.add(spins.value());
    wagered_.add(wagered.value());
    resets_.add(resets.value());
}

std::size_t PeakByPeak::bytes_held() const {
    return table_.capacity_bytes() + kind_.capacity() + entries_.capacity() * sizeof(entries_[0]) +
           (first_edge_.capacity() + first_exit_.capacity()) * 4 +
           (edges_.capacity() + exit_edges_.capacity()) * sizeof(Edge) + exits_.capacity() * sizeof(Sum*) +
           (index_.capacity() + low_.capacity() + stack_.capacity() + order_.capacity() + component_end_.capacity() +
            postorder_.capacity()) * 4 +
           calls_.capacity() * 8 + (position_.capacity() + first_move_.capacity() + move_to_.capacity()) * 4 + move_pockets_.capacity() +
           (mass_.capacity() + visits_.capacity() + extra_.capacity()) * sizeof(double) +
           waiting_.size() * kWaitingNodeBytes + finals_.size() * kFinalNodeBytes;
}

void PeakByPeak::forget_peak() {
    table_.clear();
    kind_.clear();
    entries_.clear();
    first_edge_.assign(1, 0);
    first_exit_.assign(1, 0);
    edges_.clear();
    exit_edges_.clear();
    exits_.clear();
    order_.clear();
    component_end_.clear();
    postorder_.clear();
    move_to_.clear();
    move_pockets_.clear();
}

ExactResult PeakByPeak::run() {
    const StateKey start{0, 0, ladder_and_step(0, 1)};
    waiting_[{start.peak, start.balance, start.ladder_step}].add(1.0);
    result_.first_pass_stops_at_limit = !model_.plan(1, 0).within_limits;
    forget_peak();
    while (!waiting_.empty()) {
        peak_ = waiting_.begin()->first.peak;
        while (!waiting_.empty() && waiting_.begin()->first.peak == peak_) {
            const auto& [key, mass] = *waiting_.begin();
            entries_.emplace_back(add({key.balance, key.peak, key.ladder_step}), mass.value());
            waiting_.erase(waiting_.begin());
        }
        const bool within_budget = search();
        result_.held_states = std::max(result_.held_states, table_.size());
        if (!within_budget) {
            result_.states = states_found();
            return result_;
        }
        order_components();
        lay_out();
        solve_components();
        result_.bytes = std::max(result_.bytes, bytes_held());
        solved_states_ += table_.size();
        ++result_.peaks;
        forget_peak();
    }
    result_.states = states_found();

    std::map<std::int64_t, double> ascending;
    for (const auto& [cents, final] : finals_)
        if (final.probability.value() > 0.0) ascending.emplace(cents, final.probability.value());
    std::array<Sum, 4> outcome;
    Sum expected_final;
    for (auto [cents, probability] : ascending) {
        const double balance = from_cents(cents);
        outcome[static_cast<int>(model_.outcome(balance))].add(probability);
        expected_final.add(probability * balance);
        result_.final_balances.emplace_back(balance, probability);
    }
    for (std::size_t k = 0; k < outcome.size(); ++k) result_.outcome[k] = outcome[k].value();
    result_.expected_final = expected_final.value();
    result_.expected_spins = spins_.value();
    result_.expected_wagered = wagered_.value();
    result_.expected_resets = resets_.value();
    result_.complete = true;
    return result_;
}

}  // namespace

std::size_t exact_bytes_per_state() {
    // index and keys, kind, edges (up to five a state) and their exits, the
    // components' index, link, stack, order, postorder and the search's calls, the
    // positions, the moves (up to five) as (position, pockets), mass, visits
    // and a leap's extra
    return StateTable::kBytesPerState + 1 + 2 * 4 + 5 * (sizeof(Edge) + sizeof(Sum*)) + 6 * 4 + 8 + 4 + 4 +
           5 * (4 + 1) + 8 + 8 + 8;
}

ExactResult solve_exact(const Settings& settings, std::size_t max_states, double tolerance,
                        const std::function<void()>& poll) {
    return PeakByPeak(settings, max_states, tolerance, poll).run();
}

}  // namespace odds
