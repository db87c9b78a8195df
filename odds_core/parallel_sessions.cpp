// Seeded sessions on several threads (see parallel_sessions.hpp). Workers
// take the next block from one counter, so the blocks finish almost in
// order; a finished block waits in `pending_` until every block before it
// has been added.
#include "odds_core/parallel_sessions.hpp"

#include <algorithm>
#include <atomic>
#include <exception>
#include <map>
#include <mutex>

#include "odds_core/worker_crew.hpp"

namespace odds {

namespace {

class Run {
public:
    Run(const Settings& settings, std::int64_t first_seed, std::int64_t count, const SessionTotals& so_far)
        : settings_(settings),
          first_seed_(first_seed),
          count_(count),
          blocks_((count + kBlockSessions - 1) / kBlockSessions),
          totals_(so_far),
          before_(so_far.sessions) {}

    std::int64_t blocks() const { return blocks_; }

    // One worker's loop, until the blocks run out or the run is stopped.
    void work(const std::atomic<bool>& stop) {
        Model model(settings_);  // a model caches its plans: one for each thread
        for (;;) {
            const std::int64_t block = next_.fetch_add(1);
            if (block >= blocks_) break;
            const std::int64_t start = block * kBlockSessions;
            SessionTotals block_totals;
            if (!play_run(model, first_seed_ + start, std::min(kBlockSessions, count_ - start), stop, block_totals))
                break;
            finished(block, block_totals);
        }
    }

    std::int64_t done() {
        std::lock_guard<std::mutex> lock(mutex_);
        return totals_.sessions - before_;
    }

    SessionTotals totals() const { return totals_; }

private:
    void finished(std::int64_t block, const SessionTotals& block_totals) {
        std::lock_guard<std::mutex> lock(mutex_);
        pending_.emplace(block, block_totals);
        for (auto it = pending_.begin(); it != pending_.end() && it->first == added_; it = pending_.erase(it)) {
            totals_.add(it->second);
            ++added_;
        }
    }

    const Settings settings_;
    const std::int64_t first_seed_, count_, blocks_;
    std::atomic<std::int64_t> next_{0};
    std::mutex mutex_;  // guards everything below
    std::map<std::int64_t, SessionTotals> pending_;
    std::int64_t added_ = 0;
    SessionTotals totals_;
    const std::int64_t before_;
};

}  // namespace

SessionTotals play_sessions(const Settings& settings, std::int64_t first_seed, std::int64_t count, int threads,
                            const SessionPoll& poll, const SessionTotals& so_far) {
    if (count <= 0) return so_far;
    Run run(settings, first_seed, count, so_far);
    Crew crew;
    crew.start(std::clamp<std::int64_t>(threads, 1, run.blocks()), [&run, &crew] { run.work(crew.stopping()); });
    std::exception_ptr polled;
    bool stopping = false;
    while (!crew.wait_for(kPollInterval)) {
        if (stopping) continue;  // the workers end within a few sessions
        try {
            stopping = poll(run.done());
        } catch (...) {
            polled = std::current_exception();
            stopping = true;
        }
        if (stopping) crew.stop();
    }
    crew.join();
    if (polled) std::rethrow_exception(polled);
    crew.rethrow();
    return run.totals();
}

}  // namespace odds
