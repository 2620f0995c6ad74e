#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>

namespace store {

// Threads worth using for a bulk job over `items` items (1 for small jobs, at most the cores).
unsigned bulkThreads(std::size_t items);

// Runs job(0) .. job(threads - 1) on their own threads and waits for all of them; the first
// exception thrown by any of them is thrown again here once every thread has ended.
void runParallel(unsigned threads, const std::function<void(unsigned)>& job);

// The part [begin, end) of `count` items that worker `part` of `parts` takes.
inline std::size_t partBegin(std::size_t count, unsigned part, unsigned parts) {
    return count / parts * part + std::min<std::size_t>(part, count % parts);
}

}  // namespace store
