// The order in which a peak's states are played: its strongly connected
// components (probability flows forward from one to the next and cycles only
// within one), in topological order, and the states laid out in that order
// with their edges within the peak.
#include <algorithm>

#include "odds_core/peak_by_peak.hpp"

namespace odds::by_peak {

namespace {

constexpr std::uint32_t kUnvisited = 0xffffffffu;
constexpr std::uint32_t kDone = 0xffffffffu;  // a state's link once its component is complete

}  // namespace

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

}  // namespace odds::by_peak
