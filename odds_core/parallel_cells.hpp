// One pass over a range of cells on several threads, the calling thread
// watching meanwhile. The pass must give each cell's result from what it
// reads alone, so that its outcome does not depend on the number of threads
// or on which thread took which cells.
#pragma once

#include <cstdint>
#include <functional>

namespace odds {

// Cells a thread takes at a time.
inline constexpr std::int64_t kCellChunk = 256;

// Calls work(first, last) on consecutive chunks [first, last) of kCellChunk
// cells that together cover [0, count), on `threads` threads. With one
// thread the chunks run on the calling thread, which calls poll() before
// each; with more, the calling thread calls poll() at least every
// kPollInterval until the workers are done. Whatever poll() or a chunk
// throws stops the chunks not yet started and is thrown here, once every
// worker has ended.
void over_cells(std::int64_t count, int threads, const std::function<void()>& poll,
                const std::function<void(std::int64_t first, std::int64_t last)>& work);

}  // namespace odds
