// Policy iteration over the class of equal-stake layouts of one kind, with
// the certificate of its optimum (see best_policy.hpp).
#include "odds_core/best_policy.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <mutex>
#include <numeric>

#include "common/scheme.hpp"
#include "odds_core/parallel_cells.hpp"

namespace odds {

namespace {

constexpr int kPockets = common::scheme::kPockets;
constexpr int kMostCovered = 35;   // c = 36 never helps (see the header)
constexpr double kSwitch = 1e-14;  // a better layout must win by more than this
constexpr std::int64_t kMostSweeps = 1'000'000;

// The grid of one setting: cells, and which stakes per region the chips form.
struct Grid {
    std::int64_t step = 0;   // cents per cell
    std::int64_t start = 0;  // the initial balance's cell
    std::int64_t top = 0;    // the goal's cell: reaching it wins
    std::array<std::int64_t, kLimitKinds> cap{};  // the kinds' maximums in cells
    std::vector<bool> formable;                    // formable[a]: the chips form a cells
};

Grid make_grid(const PolicySettings& s) {
    Grid grid;
    for (std::int64_t chip : s.chips) grid.step = std::gcd(grid.step, chip);
    const std::int64_t below = s.max_loss / grid.step;           // cells down to the floor
    const std::int64_t above = (s.goal + grid.step - 1) / grid.step;  // cells up to the goal
    grid.start = below;
    grid.top = below + above;
    std::int64_t largest = 0;
    for (int k = 0; k < kLimitKinds; ++k) {
        grid.cap[k] = std::max<std::int64_t>(s.maximums[k], 0) / grid.step;
        if (s.most_regions[k] > 0) largest = std::max(largest, std::min(grid.cap[k], grid.top));
    }
    grid.formable.assign(static_cast<std::size_t>(largest) + 1, false);
    grid.formable[0] = true;
    for (std::int64_t a = 1; a <= largest; ++a)
        for (std::int64_t chip : s.chips)
            if (chip / grid.step <= a && grid.formable[a - chip / grid.step]) {
                grid.formable[a] = true;
                break;
            }
    return grid;
}

// The stakes a layout covering c numbers can have, ascending, with the gain of a win.
struct Options {
    std::vector<std::int32_t> total, gain;  // cells; gain capped at the grid's height
};

std::array<Options, kMostCovered + 1> make_options(const PolicySettings& s, const Grid& grid) {
    std::array<Options, kMostCovered + 1> options;
    const std::int64_t highest = grid.top - 1;  // the largest stake any cell may place
    std::vector<std::uint8_t> seen(static_cast<std::size_t>(std::max<std::int64_t>(highest, 0)) + 1);
    for (int c = 1; c <= kMostCovered; ++c) {
        std::fill(seen.begin(), seen.end(), 0);
        for (int k = 0; k < kLimitKinds; ++k) {
            const int m = kNumbersPerRegion[k];
            if (c % m != 0 || c / m > s.most_regions[k]) continue;
            const std::int64_t n = c / m;
            const std::int64_t most = std::min(grid.cap[k], highest / n);
            for (std::int64_t a = 1; a <= most; ++a)
                if (grid.formable[a]) seen[n * a] = 1;
        }
        for (std::int64_t t = 1; t <= highest; ++t) {
            if (!seen[t]) continue;
            options[c].total.push_back(static_cast<std::int32_t>(t));
            const std::int64_t gain = t * (36 - c) / c;  // whole cells: m divides 36
            options[c].gain.push_back(static_cast<std::int32_t>(std::min(gain, grid.top)));
        }
    }
    return options;
}

// The smallest concave function above v (its upper hull; non-decreasing, as
// v is largest at the top). Every layout at cell i is worth at most
// hull(i - T / 37): a spin moves the balance by -T/37 on average, and
//     c/37 v(up) + (37 - c)/37 v(down) <= hull(c/37 up + (37 - c)/37 down) <= hull(i - T/37).
// So a layout that must beat `bar` needs T < 37 (i - x), x the highest
// point where hull(x) <= bar; most large stakes are never looked at.
class Hull {
public:
    explicit Hull(const std::vector<double>& v) {
        for (std::size_t i = 0; i < v.size(); ++i) {
            const double x = double(i);
            while (xs_.size() >= 2) {
                const std::size_t n = xs_.size();
                // drop the last corner while it lies on or below the chord to (x, v[i])
                if ((ys_[n - 1] - ys_[n - 2]) * (x - xs_[n - 2]) <= (v[i] - ys_[n - 2]) * (xs_[n - 1] - xs_[n - 2]))
                    xs_.pop_back(), ys_.pop_back();
                else
                    break;
            }
            xs_.push_back(x);
            ys_.push_back(v[i]);
        }
    }

    // The largest stake (in cells, exclusive) worth looking at from cell i.
    double stake_limit(std::int64_t i, double bar) const {
        const auto above = std::upper_bound(ys_.begin(), ys_.end(), bar);
        if (above == ys_.begin()) return std::numeric_limits<double>::infinity();
        if (above == ys_.end()) return 0;  // nothing can beat the bar
        const std::size_t k = static_cast<std::size_t>(above - ys_.begin());
        const double x = xs_[k - 1] + (bar - ys_[k - 1]) * (xs_[k] - xs_[k - 1]) / (ys_[k] - ys_[k - 1]);
        return 37.0 * (double(i) - x) * (1 + 1e-12) + 1;  // a little room for the rounding of the values
    }

private:
    std::vector<double> xs_, ys_;
};

// Scans the layouts allowed at cell i against v, calling visit(value, c, T)
// for each one that may beat `bar` (the caller may raise it as the scan
// goes). Two bounds cut the scan short: the hull's stake limit, fixed at the
// start, and per c: a larger stake wins at most envelope[the highest cell
// this c reaches] and loses at most envelope[i - T] (the envelope is the
// running maximum of v, non-decreasing and >= v).
template <typename Visit>
void scan_layouts(const std::array<Options, kMostCovered + 1>& options, const std::vector<double>& v,
                  const std::vector<double>& envelope, const Hull& hull, std::int64_t i, std::int64_t top,
                  const double& bar, Visit visit) {
    const double limit = std::min(double(i), hull.stake_limit(i, bar));
    if (limit < 1) return;
    const auto largest = static_cast<std::int32_t>(limit);
    for (int c = 1; c <= kMostCovered; ++c) {
        const double p = double(c) / kPockets, q = double(kPockets - c) / kPockets;
        const Options& o = options[c];
        // the last stake worth looking at: the largest allowed, or the first that reaches the goal
        const auto allowed = std::upper_bound(o.total.begin(), o.total.end(), largest);
        const std::size_t count = static_cast<std::size_t>(allowed - o.total.begin());
        if (count == 0) continue;
        const auto reaching = std::lower_bound(o.gain.begin(), o.gain.begin() + count, top - i);
        const std::size_t last = std::min<std::size_t>(count - 1, reaching - o.gain.begin());
        const double best_win = p * envelope[std::min(top, i + o.gain[last])];
        for (std::size_t j = 0; j <= last; ++j) {
            const std::int64_t down = i - o.total[j];
            if (best_win + q * envelope[down] <= bar) break;
            visit(p * v[std::min(top, i + o.gain[j])] + q * v[down], c, o.total[j]);
        }
    }
}

void running_maximum(const std::vector<double>& v, std::vector<double>& envelope) {
    envelope = v;
    for (std::size_t i = 1; i < envelope.size(); ++i) envelope[i] = std::max(envelope[i], envelope[i - 1]);
}

struct Policy {
    std::vector<std::uint8_t> covered;  // 0: no bet
    std::vector<std::int32_t> total;
};

std::int64_t up_of(const Policy& policy, std::int64_t i, std::int64_t top) {
    const std::int64_t c = policy.covered[i];
    return std::min(top, i + policy.total[i] * (36 - c) / c);
}

// Solves x = reward + P x for the policy by Gauss-Seidel sweeps (x[top] and
// the cells without a bet stay as given), until a sweep changes nothing by
// more than `tolerance` times the largest value, or rounding alone is left
// (no new smallest change for kSettled sweeps). Returns the sweeps made.
constexpr std::int64_t kSettled = 64;

template <typename Reward>
std::int64_t evaluate(const Policy& policy, std::int64_t top, std::vector<double>& x, Reward reward,
                      double tolerance, const std::function<void()>& poll) {
    std::int64_t sweeps = 0, since_smallest = 0;
    double smallest = std::numeric_limits<double>::infinity();
    for (;;) {
        double change = 0, largest = 0;
        const bool up = sweeps % 2 == 0;
        for (std::int64_t n = 0; n < top; ++n) {
            const std::int64_t i = up ? n : top - 1 - n;
            const int c = policy.covered[i];
            if (c == 0) continue;
            const double p = double(c) / kPockets, q = double(kPockets - c) / kPockets;
            const double next = reward(i) + p * x[up_of(policy, i, top)] + q * x[i - policy.total[i]];
            change = std::max(change, std::fabs(next - x[i]));
            largest = std::max(largest, std::fabs(next));
            x[i] = next;
        }
        ++sweeps;
        if ((sweeps & 0x3f) == 0) poll();
        if (change <= tolerance * largest || sweeps >= kMostSweeps) return sweeps;
        if (change < smallest) {
            smallest = change;
            since_smallest = 0;
        } else if (++since_smallest >= kSettled && change <= 1e-15 * largest) {
            return sweeps;
        }
    }
}

// max over cells of |reward + P x - x|, the evaluation's own residual.
template <typename Reward>
double evaluation_residual(const Policy& policy, std::int64_t top, const std::vector<double>& x, Reward reward) {
    double worst = 0;
    for (std::int64_t i = 0; i < top; ++i) {
        const int c = policy.covered[i];
        if (c == 0) continue;
        const double p = double(c) / kPockets, q = double(kPockets - c) / kPockets;
        const double next = reward(i) + p * x[up_of(policy, i, top)] + q * x[i - policy.total[i]];
        worst = std::max(worst, std::fabs(next - x[i]));
    }
    return worst;
}

// The certificate's sweep over every layout of the class against w (which
// is non-decreasing, its own envelope): the Bellman residual, and the
// largest gain over w per cell staked.
void certify(const std::array<Options, kMostCovered + 1>& options, const std::vector<double>& w, std::int64_t top,
             int threads, PolicyResult& result, const std::function<void()>& poll) {
    double residual = 0, per_cell = 0;
    std::mutex merging;
    const Hull hull(w);
    over_cells(top, threads, poll, [&](std::int64_t first, std::int64_t last) {
        double chunk_residual = 0, chunk_per_cell = 0;
        for (std::int64_t i = first; i < last; ++i) {
            // Layouts short of w[i] by more than 1e-13 are not looked at: they gain
            // nothing over w, and when all of them fall short, w[i] - the best one
            // seen is still a bound on the residual.
            double best = 0;
            const double bar = w[i] - 1e-13;
            scan_layouts(options, w, w, hull, i, top, bar, [&](double value, int, std::int32_t total) {
                best = std::max(best, value);
                chunk_per_cell = std::max(chunk_per_cell, (value - w[i]) / total);
            });
            chunk_residual = std::max(chunk_residual, std::fabs(best - w[i]));
        }
        // the largest of the chunks' largest: the same whichever order they end in
        const std::lock_guard<std::mutex> lock(merging);
        residual = std::max(residual, chunk_residual);
        per_cell = std::max(per_cell, chunk_per_cell);
    });
    result.residual = residual;
    result.residual_per_cell = per_cell;
}

// The kind, regions and stake per region that make (c, T): the kind with the
// fewest regions whose maximum and chips allow it.
void describe(const PolicySettings& s, const Grid& grid, int c, std::int64_t total, PolicyResult& result) {
    for (int k = kLimitKinds - 1; k >= 0; --k) {
        const int m = kNumbersPerRegion[k];
        if (c % m != 0 || c / m > s.most_regions[k] || total % (c / m) != 0) continue;
        const std::int64_t a = total / (c / m);
        if (a > grid.cap[k] || !grid.formable[a]) continue;
        result.kind.push_back(static_cast<std::uint8_t>(k));
        result.regions.push_back(static_cast<std::uint8_t>(c / m));
        result.stake.push_back(a * grid.step);
        return;
    }
    result.kind.push_back(kLimitKinds);  // not reached: every option came from a kind
    result.regions.push_back(0);
    result.stake.push_back(0);
}

}  // namespace

std::size_t best_policy_bytes_per_state() {
    // values, certificate, spins, wagered; the policy; formable and seen;
    // the options of every c (two int32 each, at most one per cell and c);
    // the result's lists
    return 4 * 8 + (1 + 4) + 2 + kMostCovered * 8 + (8 + 1 + 1 + 8);
}

PolicySize best_policy_size(const PolicySettings& s) {
    PolicySize size;
    if (s.chips.empty() || s.goal <= 0 || s.max_loss < 0) return size;
    const Grid grid = make_grid(s);
    size.cells = grid.top + 1;
    for (const Options& o : make_options(s, grid)) {
        size.layouts += o.total.size();
        for (std::int32_t total : o.total) size.pairs += double(grid.top - total);  // cells total .. top - 1
    }
    return size;
}

PolicyResult solve_best_policy(const PolicySettings& s, const std::function<void(int)>& poll_with_pace) {
    PolicyResult result;
    const std::function<void()> poll = [&]() { poll_with_pace(result.iterations); };
    if (s.chips.empty() || s.goal <= 0 || s.max_loss < 0) return result;
    const Grid grid = make_grid(s);
    const std::int64_t top = grid.top;
    result.step = grid.step;
    result.start = grid.start;
    result.top = top;
    const auto options = make_options(s, grid);
    for (const Options& o : options) result.layouts += o.total.size();
    poll();

    // Start from the best one-spin policy: reach the goal at once, or stop.
    std::vector<double> v(top + 1, 0.0);
    v[top] = 1.0;
    Policy policy{std::vector<std::uint8_t>(top, 0), std::vector<std::int32_t>(top, 0)};
    std::vector<double> envelope;
    // Each cell's new layout depends on the values alone, not on the other
    // cells' new layouts: the cells are improved on any number of threads alike.
    auto improve = [&]() {
        std::atomic<bool> switched{false};
        running_maximum(v, envelope);
        const Hull hull(envelope);
        over_cells(top, s.threads, poll, [&](std::int64_t first, std::int64_t last) {
            bool chunk_switched = false;
            for (std::int64_t i = first; i < last; ++i) {
                double best = v[i] + kSwitch;
                int covered = 0;
                std::int32_t total = 0;
                scan_layouts(options, v, envelope, hull, i, top, best, [&](double value, int c, std::int32_t t) {
                    if (value > best) best = value, covered = c, total = t;
                });
                if (covered != 0 && (covered != policy.covered[i] || total != policy.total[i])) {
                    policy.covered[i] = static_cast<std::uint8_t>(covered);
                    policy.total[i] = total;
                    chunk_switched = true;
                }
            }
            if (chunk_switched) switched.store(true, std::memory_order_relaxed);
        });
        return switched.load();
    };
    const auto no_reward = [](std::int64_t) { return 0.0; };
    while (result.iterations != s.most_iterations && improve()) {
        ++result.iterations;
        result.sweeps += evaluate(policy, top, v, no_reward, 0.0, poll);
    }

    // The exact figures of the policy returned, and the evaluation's error:
    // x - x_exact = N r, so |error| <= max |r| * the most spins expected from any cell.
    std::vector<double> spins(top + 1, 0.0), wagered(top + 1, 0.0);
    result.sweeps += evaluate(policy, top, spins, [](std::int64_t) { return 1.0; }, 1e-16, poll);
    result.sweeps += evaluate(policy, top, wagered, [&](std::int64_t i) { return double(policy.total[i]); }, 1e-16, poll);
    const double most_spins = *std::max_element(spins.begin(), spins.end());
    result.bytes = (v.capacity() + spins.capacity() + wagered.capacity() + envelope.capacity()) * sizeof(double) +
                   policy.covered.capacity() + policy.total.capacity() * sizeof(std::int32_t) +
                   result.layouts * 2 * sizeof(std::int32_t) + grid.formable.size() / 8;
    result.evaluation_error = evaluation_residual(policy, top, v, no_reward) * most_spins;

    // The certificate on the values made non-decreasing.
    std::vector<double> w(v);
    for (std::int64_t i = 1; i <= top; ++i) w[i] = std::max(w[i], w[i - 1]);
    certify(options, w, top, s.threads, result, poll);
    result.won = v[grid.start];
    // every spin loses T/37 on average: 37 cells staked per cell lost (see the header)
    const double per_cell_lost = std::max(result.residual_per_cell, 0.0) * 37.0;
    const double best_bound = (w[grid.start] + per_cell_lost * double(grid.start)) / (1 + per_cell_lost * double(top));
    result.gap = std::max(best_bound - v[grid.start], 0.0) + result.evaluation_error;
    result.expected_spins = spins[grid.start];
    result.expected_wagered = wagered[grid.start] * double(grid.step);

    result.value = std::move(v);
    for (std::int64_t i = 0; i < top; ++i) {
        if (policy.covered[i] == 0) {
            result.kind.push_back(kLimitKinds);
            result.regions.push_back(0);
            result.stake.push_back(0);
        } else {
            describe(s, grid, policy.covered[i], policy.total[i], result);
        }
    }
    result.solved = true;
    return result;
}

}  // namespace odds
