// Worker threads that each run one loop to its end, for a calling thread that
// waits on them and polls meanwhile. What a loop throws stops the others and
// is kept for the caller; the crew joins its threads before it goes.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace odds {

// The most threads one call into the core starts, whatever it is asked for.
inline constexpr std::int64_t kMostWorkers = 256;

class Crew {
public:
    Crew() = default;
    Crew(const Crew&) = delete;
    Crew& operator=(const Crew&) = delete;
    ~Crew() {
        stop();
        join();
    }

    // Starts `count` threads, each running loop() once. When no thread can be
    // had, the ones started are stopped and joined and the error is thrown.
    void start(std::int64_t count, const std::function<void()>& loop) {
        loop_ = loop;
        workers_.reserve(static_cast<std::size_t>(count));
        try {
            for (std::int64_t t = 0; t < count; ++t) {
                {
                    std::lock_guard<std::mutex> lock(mutex_);
                    ++running_;
                }
                try {
                    workers_.emplace_back([this] { run(); });
                } catch (...) {
                    std::lock_guard<std::mutex> lock(mutex_);
                    --running_;
                    throw;
                }
            }
        } catch (...) {
            stop();
            join();
            throw;
        }
    }

    // Asks the loops to end early; they look at `stopping()` between their pieces of work.
    void stop() { stop_.store(true, std::memory_order_relaxed); }
    const std::atomic<bool>& stopping() const { return stop_; }

    // Waits until every loop has ended or `interval` has passed; true when they have ended.
    bool wait_for(std::chrono::milliseconds interval) {
        std::unique_lock<std::mutex> lock(mutex_);
        return ended_.wait_for(lock, interval, [this] { return running_ == 0; });
    }

    void join() {
        for (std::thread& worker : workers_)
            if (worker.joinable()) worker.join();
    }

    // What a loop threw, once the threads are joined.
    void rethrow() const {
        if (failure_) std::rethrow_exception(failure_);
    }

private:
    void run() {
        try {
            loop_();
        } catch (...) {
            stop();
            std::lock_guard<std::mutex> lock(mutex_);
            if (!failure_) failure_ = std::current_exception();
        }
        std::lock_guard<std::mutex> lock(mutex_);
        --running_;
        ended_.notify_all();
    }

    std::function<void()> loop_;
    std::vector<std::thread> workers_;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;  // guards everything below
    std::condition_variable ended_;
    int running_ = 0;
    std::exception_ptr failure_;
};

}  // namespace odds
