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

namespace odds {

namespace {

enum Kind : std::uint8_t { kBetting, kStopsAtLimit, kStopsBeforeBet };

enum EdgeFlags : std::uint8_t { kLocal = 1, kReset = 2 };

struct Edge {
    std::uint32_t to;      // kLocal: a state of this peak; else an index into the peak's exits
    std::uint8_t pockets;  // how many of the 37 results take the edge
    std::uint8_t flags;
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

struct FinalBalance {
    double probability = 0;
    bool ended_by_spin = false;  // some spin ends a session here: a state of its own
};

constexpr std::uint32_t kUnvisited = 0xffffffffu;
constexpr std::uint32_t kDone = 0xffffffffu;  // a state's link once its component is complete
constexpr double kLargestRatio = 0.99;  // past it, passes to the end are as quick as a leap

// Rough sizes of a node of the standard maps, for the memory figure.
constexpr std::size_t kWaitingNodeBytes = 64;
constexpr std::size_t kFinalNodeBytes = 48;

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
    void solve_components();
    void solve_cycles(std::size_t begin, std::size_t end);
    void play(std::uint32_t number);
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

    std::map<WaitingKey, double> waiting_;
    std::unordered_map<std::int64_t, FinalBalance> finals_;  // by cents
    std::size_t ended_by_spin_ = 0;
    std::size_t solved_states_ = 0;
    std::size_t work_ = 0;

    // The peak being solved, its states by number.
    std::int32_t peak_ = 0;
    StateTable table_;
    std::vector<std::uint8_t> kind_;
    std::vector<double> bet_;
    std::vector<double> mass_;  // probability waiting to be played
    std::vector<std::uint32_t> first_edge_;
    std::vector<Edge> edges_;
    std::vector<double*> exits_;  // probability that leaves the peak: a final balance or a waiting entry

    // Strongly connected components: `order_` holds them one after another,
    // `component_end_` where each ends.
    std::vector<std::uint32_t> index_, low_, stack_, order_, component_end_;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> calls_;  // (state, next edge)
    std::vector<double> extra_;  // probability played beyond what was left, by position in a component

    double spins_ = 0, wagered_ = 0, resets_ = 0;  // of the peak being solved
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
    const std::uint32_t number = table_.find_or_add(key, added);
    if (added) mass_.push_back(0.0);
    return number;
}

void PeakByPeak::exit_to_final(std::int64_t cents, bool by_spin, int pockets) {
    FinalBalance& final = finals_[cents];
    if (by_spin && !final.ended_by_spin) {
        final.ended_by_spin = true;
        ++ended_by_spin_;
    }
    exits_.push_back(&final.probability);
    edges_.push_back({static_cast<std::uint32_t>(exits_.size() - 1), static_cast<std::uint8_t>(pockets), 0});
}

void PeakByPeak::link(const StateKey& to, int pockets) {
    if (to.step() == 0) {
        exit_to_final(origin_ + to.balance, true, pockets);
        return;
    }
    // A move to Step 1 is a reset; after it a session that waits for misses waits again.
    const bool reset = to.step() == 1 && model_.plan(1, to.ladder()).within_limits;
    const auto flags = static_cast<std::uint8_t>(reset ? kReset : 0);
    if (to.peak == peak_) {
        edges_.push_back({add(to), static_cast<std::uint8_t>(pockets), static_cast<std::uint8_t>(flags | kLocal)});
        return;
    }
    if (to.peak < peak_) throw std::logic_error("a spin lowered the peak");
    exits_.push_back(&waiting_[{to.peak, to.balance, to.ladder_step}]);
    edges_.push_back({static_cast<std::uint32_t>(exits_.size() - 1), static_cast<std::uint8_t>(pockets), flags});
}

// Adds the successors of state `number` as edges, equal successors merged.
void PeakByPeak::expand(std::uint32_t number) {
    const StateKey key = table_[number];
    const int step = static_cast<int>(key.step());
    const Plan& plan = model_.plan(step, key.ladder());
    const double balance = from_cents(origin_ + key.balance);
    Kind kind = kBetting;
    if (!plan.within_limits) {
        kind = kStopsAtLimit;
    } else if (model_.stops_before_bet(balance, plan)) {
        kind = kStopsBeforeBet;
    }
    kind_.push_back(kind);
    bet_.push_back(kind == kBetting ? plan.total_bet : 0.0);
    if (kind != kBetting) {
        exit_to_final(origin_ + key.balance, false, kPockets);
    } else {
        const auto& classes = result_classes();
        StateKey next[kClasses];
        int pockets[kClasses];
        int distinct = 0;
        for (int c = 0; c < kClasses; ++c) {
            Spin spin{balance, from_cents(origin_ + key.peak), step, key.ladder()};
            model_.settle(spin, plan, c);
            StateKey to{offset(to_cents(spin.balance), origin_), 0, 0};
            if (!model_.stops_after_spin(spin.balance)) {
                to.peak = offset(to_cents(spin.peak), origin_);
                to.ladder_step = ladder_and_step(spin.ladder, static_cast<std::uint32_t>(spin.step));
            }
            int at = 0;
            while (at < distinct && !(next[at] == to)) ++at;
            if (at == distinct) {
                next[distinct] = to;
                pockets[distinct++] = 0;
            }
            pockets[at] += classes[c].count;
        }
        for (int k = 0; k < distinct; ++k) table_.prefetch(next[k]);
        for (int k = 0; k < distinct; ++k) link(next[k], pockets[k]);
    }
    first_edge_.push_back(static_cast<std::uint32_t>(edges_.size()));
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
// found in reverse topological order; within one, the states leave the
// stack in the reverse of the order the search reached them.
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
                const Edge& edge = edges_[e++];
                if (!(edge.flags & kLocal)) continue;
                const std::uint32_t w = edge.to;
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
            if (low_[v] == index_[v]) {
                std::uint32_t w;
                do {
                    w = stack_.back();
                    stack_.pop_back();
                    order_.push_back(w);
                    low_[w] = kDone;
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

void PeakByPeak::play(std::uint32_t number) {
    const double mass = mass_[number];
    if (mass == 0.0) return;
    mass_[number] = 0.0;
    if (kind_[number] == kBetting) {
        spins_ += mass;
        wagered_ += mass * bet_[number];
    }
    double resets = 0.0;
    for (std::uint32_t e = first_edge_[number]; e < first_edge_[number + 1]; ++e) {
        const Edge& edge = edges_[e];
        const double share = mass * kShare[edge.pockets];
        (edge.flags & kLocal ? mass_[edge.to] : *exits_[edge.to]) += share;
        if (edge.flags & kReset) resets += share;
    }
    resets_ += resets;
}

// Components in topological order, so that probability enters each one
// only from those before it. A state without a cycle is played once; the
// states of a component with cycles are played in the order the search
// reached them, pass after pass, until no more than `tolerance_` of what
// entered the component is left in it.
//
// Pass after pass, what is left shrinks by a nearly fixed ratio q. After
// two plain passes, a pass plays what is left divided by (1 - q): the rest
// of the geometric series at once. Any extra probability played is exact
// as long as it is taken back afterwards (the passes are linear), so the
// extra is subtracted from what that pass leaves; what remains is the
// error of the estimate, small and of either sign, and the passes go on
// until it is below the tolerance.
void PeakByPeak::solve_components() {
    spins_ = wagered_ = resets_ = 0;
    for (std::size_t c = component_end_.size(); c-- > 0;) {
        const std::size_t begin = c == 0 ? 0 : component_end_[c - 1];
        const std::size_t end = component_end_[c];
        every(end - begin);
        if (end - begin == 1) {
            play(order_[begin]);
            if (mass_[order_[begin]] == 0.0) continue;  // no loop to itself
        }
        solve_cycles(begin, end);
    }
    result_.expected_spins += spins_;
    result_.expected_wagered += wagered_;
    result_.expected_resets += resets_;
}

void PeakByPeak::solve_cycles(std::size_t begin, std::size_t end) {
    double entered = 0.0;
    for (std::size_t k = begin; k < end; ++k) entered += std::fabs(mass_[order_[k]]);
    double last = entered, ratio = 0.0;
    int plain = 0;  // plain passes since the last leap
    for (;;) {
        const bool leap = plain >= 2 && ratio > 0.0 && ratio < kLargestRatio;
        if (leap) {
            extra_.resize(end - begin);
            for (std::size_t k = begin; k < end; ++k) {
                double& mass = mass_[order_[k]];
                extra_[k - begin] = mass * (ratio / (1.0 - ratio));
                mass += extra_[k - begin];
            }
        }
        for (std::size_t k = end; k-- > begin;) play(order_[k]);
        ++result_.sweeps;
        if (leap)
            for (std::size_t k = begin; k < end; ++k) mass_[order_[k]] -= extra_[k - begin];
        double left = 0.0;
        for (std::size_t k = begin; k < end; ++k) left += std::fabs(mass_[order_[k]]);
        every(end - begin);
        if (left <= tolerance_ * entered) {
            result_.unresolved += left;
            for (std::size_t k = begin; k < end; ++k) mass_[order_[k]] = 0.0;
            return;
        }
        if (leap) {
            plain = 0;
        } else {
            ratio = left / last;
            ++plain;
        }
        last = left;
    }
}

std::size_t PeakByPeak::bytes_held() const {
    return table_.capacity_bytes() + kind_.capacity() + (bet_.capacity() + mass_.capacity()) * sizeof(double) +
           first_edge_.capacity() * 4 + edges_.capacity() * sizeof(Edge) + exits_.capacity() * sizeof(double*) +
           (index_.capacity() + low_.capacity() + stack_.capacity() + order_.capacity() + component_end_.capacity()) * 4 +
           calls_.capacity() * 8 + waiting_.size() * kWaitingNodeBytes + finals_.size() * kFinalNodeBytes;
}

void PeakByPeak::forget_peak() {
    table_.clear();
    kind_.clear();
    bet_.clear();
    mass_.clear();
    first_edge_.assign(1, 0);
    edges_.clear();
    exits_.clear();
    order_.clear();
    component_end_.clear();
}

ExactResult PeakByPeak::run() {
    const StateKey start{0, 0, ladder_and_step(0, 1)};
    waiting_[{start.peak, start.balance, start.ladder_step}] = 1.0;
    result_.first_pass_stops_at_limit = !model_.plan(1, 0).within_limits;
    forget_peak();
    while (!waiting_.empty()) {
        peak_ = waiting_.begin()->first.peak;
        while (!waiting_.empty() && waiting_.begin()->first.peak == peak_) {
            const auto& [key, mass] = *waiting_.begin();
            mass_[add({key.balance, key.peak, key.ladder_step})] += mass;
            waiting_.erase(waiting_.begin());
        }
        const bool within_budget = search();
        result_.held_states = std::max(result_.held_states, table_.size());
        if (!within_budget) {
            result_.states = states_found();
            return result_;
        }
        order_components();
        solve_components();
        result_.bytes = std::max(result_.bytes, bytes_held());
        solved_states_ += table_.size();
        ++result_.peaks;
        forget_peak();
    }
    result_.states = states_found();

    std::map<std::int64_t, double> ascending;
    for (const auto& [cents, final] : finals_)
        if (final.probability > 0.0) ascending.emplace(cents, final.probability);
    for (auto [cents, probability] : ascending) {
        const double balance = from_cents(cents);
        result_.outcome[static_cast<int>(model_.outcome(balance))] += probability;
        result_.expected_final += probability * balance;
        result_.final_balances.emplace_back(balance, probability);
    }
    result_.complete = true;
    return result_;
}

}  // namespace

std::size_t exact_bytes_per_state() {
    // index and keys, kind, stake, mass, edges (up to five a state) and their exits,
    // the components' index, link, stack, order and the search's calls
    return StateTable::kBytesPerState + 1 + 8 + 8 + 4 + 5 * (sizeof(Edge) + sizeof(double*)) + 5 * 4 + 8;
}

ExactResult solve_exact(const Settings& settings, std::size_t max_states, double tolerance,
                        const std::function<void()>& poll) {
    return PeakByPeak(settings, max_states, tolerance, poll).run();
}

}  // namespace odds
