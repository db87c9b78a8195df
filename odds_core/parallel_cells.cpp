// A pass over cells on several threads (see parallel_cells.hpp).
#include "odds_core/parallel_cells.hpp"

#include <algorithm>
#include <atomic>
#include <exception>

#include "odds_core/parallel_sessions.hpp"  // kPollInterval
#include "odds_core/worker_crew.hpp"

namespace odds {

// Workers claim chunk numbers from one shared counter, so a slow chunk holds up only its own
// thread, while the calling thread does nothing but poll and wait.
void over_cells(std::int64_t count, int threads, const std::function<void()>& poll,
                const std::function<void(std::int64_t first, std::int64_t last)>& work) {
    if (count <= 0) return;
    // Rounds up, so 600 cells make 3 chunks, the last being [512, 600); 8 threads would then be
    // cut to 3.
    const std::int64_t chunks = (count + kCellChunk - 1) / kCellChunk;
    const std::int64_t wanted = std::clamp<std::int64_t>(threads, 1, chunks);
    if (wanted == 1) {
        for (std::int64_t first = 0; first < count; first += kCellChunk) {
            poll();
            work(first, std::min(count, first + kCellChunk));
        }
        return;
    }
    std::atomic<std::int64_t> next{0};
    Crew crew;
    crew.start(wanted, [&] {
        while (!crew.stopping().load(std::memory_order_relaxed)) {
            const std::int64_t chunk = next.fetch_add(1);
            if (chunk >= chunks) break;
            const std::int64_t first = chunk * kCellChunk;
            work(first, std::min(count, first + kCellChunk));
        }
    });
    std::exception_ptr polled;
    do {
        // In a do-while, `continue` still evaluates the condition, so after a throw the loop goes
        // on waiting without polling again.
        if (polled) continue;
        try {
            poll();
        } catch (...) {
            polled = std::current_exception();
            crew.stop();
        }
    } while (!crew.wait_for(kPollInterval));
    crew.join();
    // An exception from the poll takes precedence over one from a worker.
    if (polled) std::rethrow_exception(polled);
    crew.rethrow();
}

}  // namespace odds
