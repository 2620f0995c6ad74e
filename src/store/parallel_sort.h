#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <vector>

#include "store/parallel.h"

namespace store {

// Sorts `items` by `less`, a strict total order (no two items equal), on `threads` threads: the
// items are dealt into buckets between splitters drawn from a sample, and each bucket is sorted on
// its own. The result is the one std::sort gives.
template <class T, class Less>
void parallelSort(std::vector<T>& items, Less less, unsigned threads) {
    const std::size_t n = items.size();
    constexpr std::size_t kMinParallel = 65536;
    if (threads <= 1 || n < kMinParallel) {
        std::sort(items.begin(), items.end(), less);
        return;
    }
    // Splitters: every kOversample-th of a sorted sample spread over the whole input.
    const unsigned buckets = threads * 8;
    constexpr std::size_t kOversample = 32;
    const std::size_t sampleSize = std::size_t{buckets} * kOversample;
    std::vector<T> sample;
    sample.reserve(sampleSize);
    std::uint64_t mix = 0x9E3779B97F4A7C15ULL;
    for (std::size_t i = 0; i < sampleSize; ++i) {
        mix ^= mix << 13;
        mix ^= mix >> 7;
        mix ^= mix << 17;
        const std::size_t stride = n / sampleSize;
        sample.push_back(items[i * stride + static_cast<std::size_t>(mix % stride)]);
    }
    std::sort(sample.begin(), sample.end(), less);
    std::vector<T> splitters;
    splitters.reserve(buckets - 1);
    for (unsigned b = 1; b < buckets; ++b)
        splitters.push_back(sample[std::size_t{b} * kOversample]);

    // Each thread finds the bucket of each item of its part and counts them.
    std::vector<std::uint16_t> bucketOf(n);
    std::vector<std::size_t> counts(std::size_t{threads} * buckets, 0);
    runParallel(threads, [&](unsigned t) {
        std::size_t* count = &counts[std::size_t{t} * buckets];
        for (std::size_t i = partBegin(n, t, threads), e = partBegin(n, t + 1, threads); i < e; ++i) {
            const auto b = static_cast<std::uint16_t>(
                std::upper_bound(splitters.begin(), splitters.end(), items[i], less) - splitters.begin());
            bucketOf[i] = b;
            ++count[b];
        }
    });

    // Where each thread's share of each bucket goes.
    std::vector<std::size_t> bucketStart(buckets + 1, 0);
    std::vector<std::size_t> at(counts.size());
    std::size_t pos = 0;
    for (unsigned b = 0; b < buckets; ++b) {
        bucketStart[b] = pos;
        for (unsigned t = 0; t < threads; ++t) {
            at[std::size_t{t} * buckets + b] = pos;
            pos += counts[std::size_t{t} * buckets + b];
        }
    }
    bucketStart[buckets] = pos;

    std::vector<T> out(n);
    runParallel(threads, [&](unsigned t) {
        std::size_t* next = &at[std::size_t{t} * buckets];
        for (std::size_t i = partBegin(n, t, threads), e = partBegin(n, t + 1, threads); i < e; ++i)
            out[next[bucketOf[i]]++] = items[i];
    });
    std::vector<std::uint16_t>().swap(bucketOf);

    std::atomic<unsigned> nextBucket{0};
    runParallel(threads, [&](unsigned) {
        for (unsigned b = nextBucket++; b < buckets; b = nextBucket++)
            std::sort(out.begin() + static_cast<std::ptrdiff_t>(bucketStart[b]),
                      out.begin() + static_cast<std::ptrdiff_t>(bucketStart[b + 1]), less);
    });
    items.swap(out);
}

}  // namespace store
