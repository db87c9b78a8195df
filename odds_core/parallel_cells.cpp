// A pass over cells on several threads (see parallel_cells.hpp).
#include "odds_core/parallel_cells.hpp"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "odds_core/parallel_sessions.hpp"  // kPollInterval

namespace odds {

namespace {

class Pass {
public:
    Pass(std::int64_t count, const std::function<void(std::int64_t, std::int64_t)>& work)
        : count_(count), chunks_((count + kCellChunk - 1) / kCellChunk), work_(work) {}

    std::int64_t chunks() const { return chunks_; }

    void run() {
        try {
            for (;;) {
                if (stop_.load(std::memory_order_relaxed)) break;
                const std::int64_t chunk = next_.fetch_add(1);
                if (chunk >= chunks_) break;
                const std::int64_t first = chunk * kCellChunk;
                work_(first, std::min(count_, first + kCellChunk));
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

    bool wait_for(std::chrono::milliseconds interval) {
        std::unique_lock<std::mutex> lock(mutex_);
        return ended_.wait_for(lock, interval, [this] { return running_ == 0; });
    }

    void rethrow() const {
        if (failure_) std::rethrow_exception(failure_);
    }

private:
    void failed(std::exception_ptr failure) {
        stop();
        std::lock_guard<std::mutex> lock(mutex_);
        if (!failure_) failure_ = failure;
    }

    const std::int64_t count_, chunks_;
    const std::function<void(std::int64_t, std::int64_t)>& work_;
    std::atomic<std::int64_t> next_{0};
    std::atomic<bool> stop_{false};
    std::mutex mutex_;  // guards everything below
    std::condition_variable ended_;
    int running_ = 0;
    std::exception_ptr failure_;
};

void join(std::vector<std::thread>& workers) {
    for (std::thread& worker : workers) worker.join();
}

}  // namespace

void over_cells(std::int64_t count, int threads, const std::function<void()>& poll,
                const std::function<void(std::int64_t first, std::int64_t last)>& work) {
    if (count <= 0) return;
    Pass pass(count, work);
    const std::int64_t wanted = std::clamp<std::int64_t>(threads, 1, pass.chunks());
    if (wanted == 1) {
        for (std::int64_t first = 0; first < count; first += kCellChunk) {
            poll();
            work(first, std::min(count, first + kCellChunk));
        }
        return;
    }
    std::vector<std::thread> workers;
    workers.reserve(static_cast<std::size_t>(wanted));
    try {
        for (std::int64_t t = 0; t < wanted; ++t) {
            pass.started();
            workers.emplace_back([&pass] { pass.run(); });
        }
    } catch (...) {  // no thread to be had: the ones started are stopped
        pass.stop();
        join(workers);
        throw;
    }
    std::exception_ptr polled;
    do {
        if (polled) continue;
        try {
            poll();
        } catch (...) {
            polled = std::current_exception();
            pass.stop();
        }
    } while (!pass.wait_for(kPollInterval));
    join(workers);
    if (polled) std::rethrow_exception(polled);
    pass.rethrow();
}

}  // namespace odds
