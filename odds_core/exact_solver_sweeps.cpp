// The exact solver as it was before it kept one peak at a time: every
// reachable state found breadth first and held together, then probability
// pushed forward in sweeps over each peak's states until less than the
// tolerance is left in play. Kept as the reference that the benchmark and
// the tests measure and check the solver of exact_solver.cpp against.
#include "odds_core/exact_solver_sweeps.hpp"

#include <algorithm>
#include <map>

#include "odds_core/state_table.hpp"
#include "odds_core/successors.hpp"

namespace odds {

namespace {

constexpr double kPerPocket = 1.0 / kPockets;

struct Graph {
    StateTable states;
    std::vector<StateKind> kind;
    std::vector<std::uint32_t> first_edge{0};
    std::vector<std::uint32_t> target;
    std::vector<std::uint8_t> pockets;  // how many of the 37 results take the edge
};

// Adds the successors of state `number` as edges, equal successors merged.
void expand(Model& model, Graph& graph, std::uint32_t number, std::int64_t origin, bool& too_many,
            std::size_t max_states) {
    const StateKey key = graph.states[number];
    const StateKind kind = classify(model, key, origin);
    if (kind == StateKind::Betting) {
        const Successors next = successors(model, key, model.plan(static_cast<int>(key.step()), key.ladder()), origin);
        for (int k = 0; k < next.count; ++k) graph.states.prefetch(next.next[k].to);
        for (int k = 0; k < next.count; ++k) {
            bool added = false;
            graph.target.push_back(graph.states.find_or_add(next.next[k].to, added));
            graph.pockets.push_back(static_cast<std::uint8_t>(next.next[k].pockets));
            if (added && graph.states.size() > max_states) too_many = true;
        }
    }
    graph.kind.push_back(kind);
    graph.first_edge.push_back(static_cast<std::uint32_t>(graph.target.size()));
}

// Betting states grouped by peak, lowest first; found order within a peak.
std::vector<std::pair<std::size_t, std::size_t>> peak_blocks(const Graph& graph, std::vector<std::uint32_t>& order) {
    for (std::uint32_t n = 0; n < graph.kind.size(); ++n)
        if (graph.kind[n] == StateKind::Betting) order.push_back(n);
    std::stable_sort(order.begin(), order.end(),
                     [&](std::uint32_t a, std::uint32_t b) { return graph.states[a].peak < graph.states[b].peak; });
    std::vector<std::pair<std::size_t, std::size_t>> blocks;
    for (std::size_t begin = 0; begin < order.size();) {
        std::size_t end = begin + 1;
        while (end < order.size() && graph.states[order[end]].peak == graph.states[order[begin]].peak) ++end;
        blocks.emplace_back(begin, end);
        begin = end;
    }
    return blocks;
}

// The graph as the solve reads it: betting states numbered in solving order
// and each edge's target kind folded in, so that a sweep reads its states
// and edges front to back.
enum EdgeFlags : std::uint8_t { kToBetting = 1, kReset = 2 };

struct SolvingEdge {
    std::uint32_t to;  // solving position of a betting state, else the state's number
    std::uint8_t pockets;
    std::uint8_t flags;
};

struct Solving {
    std::vector<std::uint32_t> position;  // by state number; betting states only
    std::vector<std::uint32_t> first_edge;
    std::vector<SolvingEdge> edges;
};

// Builds the solving graph; the search's own edge lists are released.
Solving solving_graph(Model& model, Graph& graph, const std::vector<std::uint32_t>& order) {
    Solving solving;
    solving.position.assign(graph.kind.size(), 0);
    for (std::uint32_t k = 0; k < order.size(); ++k) solving.position[order[k]] = k;
    solving.first_edge.reserve(order.size() + 1);
    solving.edges.reserve(graph.target.size());
    for (std::uint32_t n : order) {
        solving.first_edge.push_back(static_cast<std::uint32_t>(solving.edges.size()));
        for (std::uint32_t e = graph.first_edge[n]; e < graph.first_edge[n + 1]; ++e) {
            const std::uint32_t to = graph.target[e];
            const bool betting = graph.kind[to] == StateKind::Betting;
            const bool reset = is_reset(model, graph.states[to]);
            const auto flags = static_cast<std::uint8_t>((betting ? kToBetting : 0) | (reset ? kReset : 0));
            solving.edges.push_back({betting ? solving.position[to] : to, graph.pockets[e], flags});
        }
    }
    solving.first_edge.push_back(static_cast<std::uint32_t>(solving.edges.size()));
    std::vector<std::uint32_t>().swap(graph.target);
    std::vector<std::uint8_t>().swap(graph.pockets);
    std::vector<std::uint32_t>().swap(graph.first_edge);
    return solving;
}

}  // namespace

std::size_t exact_by_sweeps_bytes_per_state() {
    // index and keys, kind, edges (up to five a state, twice while the solving copy is made),
    // visits, mass in play and ended, order and positions
    return StateTable::kBytesPerState + 1 + 4 + 5 * 5 + 5 * 8 + 8 + 8 + 8 + 4 + 4;
}

ExactResult solve_exact_by_sweeps(const Settings& settings, std::size_t max_states, double tolerance,
                        const std::function<void()>& poll) {
    Model model(settings);
    Graph graph;
    ExactResult result;
    bool added = false;
    const std::int64_t origin = to_cents(model.initial());
    graph.states.find_or_add({0, 0, ladder_and_step(0, 1)}, added);

    bool too_many = false;
    for (std::uint32_t number = 0; number < graph.states.size(); ++number) {
        if ((number & 0xffff) == 0) poll();
        expand(model, graph, number, origin, too_many, max_states);
        if (too_many) {
            result.states = graph.states.size();
            return result;
        }
    }
    const std::size_t count = graph.states.size();
    result.states = count;
    result.bytes = graph.states.capacity_bytes() + graph.target.capacity() * (5 + 8) + count * (1 + 4 + 8 + 8 + 8 + 4 + 4);
    result.first_pass_stops_at_limit = graph.kind[0] == StateKind::StopsAtLimit;

    std::vector<std::uint32_t> order;
    const auto blocks = peak_blocks(graph, order);
    const Solving solving = solving_graph(model, graph, order);
    std::vector<double> in_play(order.size(), 0.0), visits(order.size(), 0.0), ended(count, 0.0);
    if (graph.kind[0] == StateKind::Betting) {
        in_play[solving.position[0]] = 1.0;
    } else {
        ended[0] = 1.0;
    }
    const double block_tolerance = tolerance / static_cast<double>(std::max<std::size_t>(blocks.size(), 1));

    std::size_t work = 0;
    for (auto [begin, end] : blocks) {
        for (;;) {
            ++result.sweeps;
            for (std::size_t k = begin; k < end; ++k) {
                const double mass = in_play[k];
                if (mass == 0.0) continue;
                in_play[k] = 0.0;
                visits[k] += mass;
                for (std::uint32_t e = solving.first_edge[k]; e < solving.first_edge[k + 1]; ++e) {
                    const SolvingEdge& edge = solving.edges[e];
                    const double share = mass * (edge.pockets * kPerPocket);
                    (edge.flags & kToBetting ? in_play : ended)[edge.to] += share;
                    if (edge.flags & kReset) result.expected_resets += share;
                }
            }
            double left = 0.0;
            for (std::size_t k = begin; k < end; ++k) left += in_play[k];
            work += end - begin;
            if (work > (1u << 20)) {
                poll();
                work = 0;
            }
            if (left < block_tolerance) break;
        }
    }

    for (double mass : in_play) result.unresolved += mass;
    for (std::size_t k = 0; k < order.size(); ++k) {
        const StateKey& key = graph.states[order[k]];
        result.expected_spins += visits[k];
        result.expected_wagered += visits[k] * model.plan(static_cast<int>(key.step()), key.ladder()).total_bet;
    }
    std::map<std::int64_t, double> finals;
    for (std::uint32_t n = 0; n < count; ++n) {
        const StateKey& key = graph.states[n];
        if (graph.kind[n] != StateKind::Betting && ended[n] > 0.0) {
            const double balance = from_cents(origin + key.balance);
            result.outcome[static_cast<int>(model.outcome(balance))] += ended[n];
            result.expected_final += ended[n] * balance;
            finals[origin + key.balance] += ended[n];
        }
    }
    for (auto [cents, probability] : finals) result.final_balances.emplace_back(from_cents(cents), probability);
    result.complete = true;
    return result;
}

}  // namespace odds
