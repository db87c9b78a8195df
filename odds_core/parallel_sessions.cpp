// Seeded sessions on several threads (see parallel_sessions.hpp). Workers
// take the next block from one counter, so the blocks finish almost in
// order; a finished block waits in `pending_` until every block before it
// has been added.
#include "odds_core/parallel_sessions.hpp"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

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

    // One worker's loop, until the blocks run out, the run is stopped or a session throws.
    void work() {
        try {
            Model model(settings_);  // a model caches its plans: one for each thread
            for (;;) {
                const std::int64_t block = next_.fetch_add(1);
                if (block >= blocks_) break;
                const std::int64_t start = block * kBlockSessions;
                SessionTotals block_totals;
                if (!play_run(model, first_seed_ + start, std::min(kBlockSessions, count_ - start), stop_, block_totals))
                    break;
                finished(block, block_totals);
            }
        } catch (...) {
            failed(std::current_exception());
        }
        std::lock_guard<std::mutex> lock(mutex_);
        --running_;
        ended_.notify_all();
    }

    void started() {
        std::lock_guard<std::mutex> lock(mutex_);
        ++running_;
    }

    void stop() { stop_.store(true, std::memory_order_relaxed); }

    // Waits until every worker has ended or `interval` has passed; true when they have ended.
    bool wait_for(std::chrono::milliseconds interval) {
        std::unique_lock<std::mutex> lock(mutex_);
        return ended_.wait_for(lock, interval, [this] { return running_ == 0; });
    }

    std::int64_t done() {
        std::lock_guard<std::mutex> lock(mutex_);
        return totals_.sessions - before_;
    }

    // The totals, once the workers are joined; a worker's failure is thrown instead.
    SessionTotals result() {
        if (failure_) std::rethrow_exception(failure_);
        return totals_;
    }

private:
    void finished(std::int64_t block, const SessionTotals& block_totals) {
        std::lock_guard<std::mutex> lock(mutex_);
        pending_.emplace(block, block_totals);
        for (auto it = pending_.begin(); it != pending_.end() && it->first == added_; it = pending_.erase(it)) {
            totals_.add(it->second);
            ++added_;
        }
    }

    void failed(std::exception_ptr failure) {
        stop();
        std::lock_guard<std::mutex> lock(mutex_);
        if (!failure_) failure_ = failure;
    }

    const Settings settings_;
    const std::int64_t first_seed_, count_, blocks_;
    std::atomic<std::int64_t> next_{0};
    std::atomic<bool> stop_{false};
    std::mutex mutex_;  // guards everything below
    std::condition_variable ended_;
    int running_ = 0;
    std::map<std::int64_t, SessionTotals> pending_;
    std::int64_t added_ = 0;
    SessionTotals totals_;
    const std::int64_t before_;
    std::exception_ptr failure_;
};

void join(std::vector<std::thread>& workers) {
    for (std::thread& worker : workers) worker.join();
}

}  // namespace

SessionTotals play_sessions(const Settings& settings, std::int64_t first_seed, std::int64_t count, int threads,
                            const SessionPoll& poll, const SessionTotals& so_far) {
    if (count <= 0) return so_far;
    Run run(settings, first_seed, count, so_far);
    const std::int64_t wanted = std::clamp<std::int64_t>(threads, 1, run.blocks());
    std::vector<std::thread> workers;
    workers.reserve(static_cast<std::size_t>(wanted));
    try {
        for (std::int64_t t = 0; t < wanted; ++t) {
            run.started();
            workers.emplace_back([&run] { run.work(); });
        }
    } catch (...) {  // no thread to be had: the ones started are stopped
        run.stop();
        join(workers);
        throw;
    }
    std::exception_ptr polled;
    bool stopping = false;
    while (!run.wait_for(kPollInterval)) {
        if (stopping) continue;  // the workers end within a few sessions
        try {
            stopping = poll(run.done());
        } catch (...) {
            polled = std::current_exception();
            stopping = true;
        }
        if (stopping) run.stop();
    }
    join(workers);
    if (polled) std::rethrow_exception(polled);
    return run.result();
}

}  // namespace odds
