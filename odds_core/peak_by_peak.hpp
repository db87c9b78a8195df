// The solver of exact_solver.hpp: one peak's states searched, laid out in
// the order they are played, and solved, while the probability waiting at
// higher peaks and the probability of each final balance are kept.
//
//     peak_search.cpp   the peak's states and edges, from its entry states
//     peak_layout.cpp   strongly connected components and the play order
//     peak_solve.cpp    the passes, and what the peak's states played
//     exact_solver.cpp  peak after peak, and the result
#pragma once

#include <array>
#include <compare>
#include <cstdint>
#include <functional>
#include <map>
#include <utility>
#include <vector>

#include "odds_core/compensated_sum.hpp"
#include "odds_core/exact_solver.hpp"
#include "odds_core/final_balances.hpp"
#include "odds_core/scheme_model.hpp"
#include "odds_core/state_table.hpp"
#include "odds_core/successors.hpp"

// Shared by the solver's own files only.
namespace odds::by_peak {

struct Edge {
    std::uint32_t to;      // a state of this peak, or an index into the peak's exits
    std::uint8_t pockets;  // how many of the 37 results take the edge
    bool reset;
};

// pockets / 37, each correctly rounded
inline constexpr std::array<double, kPockets + 1> kShare = [] {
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

class PeakByPeak {
public:
    PeakByPeak(const Settings& settings, std::size_t max_states, double tolerance, const std::function<void()>& poll,
               const ExactProgress& progress)
        : model_(settings), origin_(to_cents(model_.initial())), max_states_(max_states), tolerance_(tolerance),
          poll_(poll), progress_(progress) {}

    ExactResult run();

private:
    ExactResult solve_peaks();
    bool search();
    void expand(std::uint32_t number);
    void link(const StateKey& to, int pockets);
    void exit_to_final(std::int64_t cents, bool by_spin, int pockets);
    std::uint32_t add(const StateKey& key);
    void order_components();
    void lay_out();
    void solve_components();
    void solve_cycles(std::uint32_t begin, std::uint32_t end);
    void play(std::uint32_t begin, std::uint32_t end);
    void pass_on_visits();
    void forget_peak();
    std::size_t bytes_held() const;
    std::size_t states_found() const { return solved_states_ + table_.size() + waiting_.size() + ended_by_spin_; }
    // Calls the poll once enough work has been done since the last call.
    void every(std::size_t work) {
        work_ += work;
        if (work_ > (1u << 18)) {
            poll_();
            work_ = 0;
        }
    }

    Model model_;
    const std::int64_t origin_;
    const std::size_t max_states_;
    const double tolerance_;
    const std::function<void()>& poll_;
    const ExactProgress& progress_;
    ExactResult result_;

    std::map<WaitingKey, Sum> waiting_;
    FinalBalances finals_;
    std::size_t ended_by_spin_ = 0;
    std::size_t solved_states_ = 0;
    std::size_t work_ = 0;
    Sum spins_, wagered_, resets_;  // of the peaks solved

    // The peak being solved, its states by number: each state's edges to
    // states of this peak, and to its exits (a final balance or a waiting
    // entry), where probability leaves the peak.
    std::int32_t peak_ = 0;
    StateTable table_;
    std::vector<StateKind> kind_;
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

}  // namespace odds::by_peak
