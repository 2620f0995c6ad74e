/*
 * Sizes a bulk job and runs its parts, with the calling thread taking part 0. Exceptions are held
 * until every thread has been joined.
 */
#include "store/parallel.h"

#include <algorithm>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace store {

namespace {

constexpr std::size_t kItemsPerThread = 32768;
constexpr unsigned kMaxThreads = 16;

}  // namespace

unsigned bulkThreads(std::size_t items) {
    // hardware_concurrency may return 0 when the count is unknown.
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    // Rounds down: 100000 items want 3 threads, and fewer than 65536 want one.
    const std::size_t wanted = std::max<std::size_t>(1, items / kItemsPerThread);
    return static_cast<unsigned>(std::min<std::size_t>({wanted, cores, kMaxThreads}));
}

void runParallel(unsigned threads, const std::function<void(unsigned)>& job) {
    if (threads <= 1) {
        job(0);
        return;
    }
    std::exception_ptr failure;
    std::mutex failureMutex;
    auto guarded = [&](unsigned part) {
        try {
            job(part);
        } catch (...) {
            const std::lock_guard<std::mutex> lock(failureMutex);
            if (!failure)
                failure = std::current_exception();
        }
    };
    std::vector<std::thread> pool;
    pool.reserve(threads - 1);
    try {
        for (unsigned t = 1; t < threads; ++t)
            pool.emplace_back(guarded, t);
    } catch (...) {
        // Threads already started must be joined, since destroying a joinable one terminates the
        // process.
        for (std::thread& th : pool)
            th.join();
        throw;
    }
    guarded(0);
    for (std::thread& th : pool)
        th.join();
    if (failure)
        std::rethrow_exception(failure);
}

}  // namespace store
