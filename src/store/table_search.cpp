/*
 * Finds the records holding a text, on several threads when the table spans more than one block,
 * and returns their numbers in record or index order. findContaining describes the search in a
 * Probe, and a Scan deals out blocks through an atomic counter. Each thread tests its blocks with
 * testBlock and collects into its own Found, so hits need no lock. The calling thread then merges
 * them, sorts by record number and by key, and consults the index just for runs of equal keys.
 * Probe and key expression are shared unchanged and must outlive the Scan.
 */
#include "store/table_search.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

#include "store/dbf_table.h"
#include "store/key_order.h"
#include "store/ntx_index.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace store {

namespace {

constexpr std::size_t kBlockBytes = std::size_t{1} << 20;
constexpr unsigned kMaxThreads = 16;
std::atomic<std::size_t> g_blockRecords{0};
std::atomic<bool> g_readersEndFirst{false};
std::atomic<std::chrono::milliseconds::rep> g_blockDelay{0};

bool markedDeleted(const char* record) {
    return deletedFlag(record[0]);
}

// Entry f of offsets and widths describes the same field. text is a view, so the caller's bytes
// must last as long as the search.
struct Probe {
    std::string_view text;
    std::vector<int> offsets;  // of the fields searched, in the record
    std::vector<int> widths;
    std::size_t fieldsEnd = 0;  // the end of the last of them in the record
    std::uint32_t recordLength = 0;
    bool hide = false;
};

#if defined(__SSE2__)
// Whether text (not empty, not wider than the field) occurs in the field, testing 16 places at once by
// their first and last bytes; reads up to kSlack bytes past the field.
constexpr std::size_t kSlack = 15;

bool containsWide(const char* field, std::size_t width, std::string_view text) noexcept {
    const std::size_t m = text.size();
    // The starting places where the text still fits: 3 bytes in a field of 10 give 8, places 0 to
    // 7.
    const std::size_t places = width - m + 1;
    const __m128i first = _mm_set1_epi8(text.front());
    const __m128i last = _mm_set1_epi8(text.back());
    for (std::size_t i = 0; i < places; i += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(field + i));
        // Bit k of the mask will stand for place i + k, where a holds the first byte and b the
        // last. The farthest load starts at the field's last byte at most, hence the 15 bytes of
        // slack.
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(field + i + m - 1));
        auto mask = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, first), _mm_cmpeq_epi8(b, last))));
        // Drops places past the last one: with 8 left the mask is cut to 0xFF. Otherwise a match
        // running into the next field would count.
        if (places - i < 16)
            mask &= (1u << (places - i)) - 1;
        // Takes candidates from the lowest bit up; mask & (mask - 1) clears the one just tried.
        for (; mask != 0; mask &= mask - 1) {
            const auto at = i + static_cast<std::size_t>(__builtin_ctz(mask));
            // The first byte is known to match. For a text of one byte this compares nothing and
            // succeeds, as it should.
            if (std::memcmp(field + at + 1, text.data() + 1, m - 1) == 0)
                return true;
        }
    }
    return false;
}
#else
constexpr std::size_t kSlack = 0;
#endif

// `wide`: the bytes up to kSlack past each field may be read.
bool holds(const Probe& p, const char* record, bool wide) noexcept {
    for (std::size_t f = 0; f < p.offsets.size(); ++f) {
        const char* field = record + p.offsets[f];
        const auto width = static_cast<std::size_t>(p.widths[f]);
        bool found;
#if defined(__SSE2__)
        // A text wider than the field would make the count of places wrap around, and an empty one
        // has no first byte. Both go to find, which matches an empty text in any field and a too
        // wide one in none.
        if (wide && !p.text.empty() && p.text.size() <= width)
            found = containsWide(field, width, p.text);
        else
#endif
            found = std::string_view(field, width).find(p.text) != std::string_view::npos;
        // The deletion flag belongs to the record, so once one field matches, the answer is final
        // and other fields need no look.
        if (found)
            return !(p.hide && markedDeleted(record));
    }
    return false;
}

// One block's test. It owns nothing that needs destroying: a file cut meanwhile may stop it anywhere.
struct BlockTest {
    const Probe* probe;
    const char* bytes;
    std::size_t records;
    std::uint32_t* hits;  // room for `records`
    std::size_t found;
};

// Takes a void pointer so that OsFile::readMapped can run it. It writes into room the caller set
// aside and allocates nothing, so being stopped midway leaks nothing.
void testBlock(void* context) {
    auto& t = *static_cast<BlockTest*>(context);
    const Probe& p = *t.probe;
    // With 10 records of 100 bytes, fieldsEnd 90 and a slack of 15, wide is (1000 - 105) / 100 + 1
    // = 9: the tenth record would need bytes up to 1005 and is searched without the slack.
    const std::size_t bytes = t.records * p.recordLength;
    // The records whose fields have the slack after them inside the block.
    const std::size_t wide =
        bytes >= p.fieldsEnd + kSlack ? (bytes - p.fieldsEnd - kSlack) / p.recordLength + 1 : 0;
    // Needed for a second run on the same BlockTest, when a mapped test was cut short and left a
    // partial count.
    t.found = 0;
    const char* record = t.bytes;
    for (std::size_t i = 0; i < t.records; ++i, record += p.recordLength) {
        if (holds(p, record, i < wide))
            t.hits[t.found++] = static_cast<std::uint32_t>(i);
    }
}

// What one thread found: record numbers and, with an order, their keys one after another.
struct Found {
    std::vector<RecNo> recnos;
    std::string keys;
};

// key points into the keys of a Found, which must not grow while hits exist; it is null for a
// search without an order.
struct Hit {
    RecNo recno;
    const char* key;
};

// Hits with equal keys as the index lists them (written elsewhere, they need not follow record
// order); any the index lacks go last. The hits come in record order.
void orderTies(NtxIndex& index, Hit* first, Hit* last, std::size_t keyWidth) {
    // Walks the index entries of this key and looks each record number up among the hits by
    // bisection, which is why record order is required. Hits 3, 7, 9 with the index listing 7, 5,
    // 3 come out as 7, 3, 9: 5 is no hit and 9 is not in the index.
    const auto count = static_cast<std::size_t>(last - first);
    // Stays valid when the hits are rearranged, since it points at the key bytes and not into the
    // array.
    const char* key = first->key;
    std::vector<char> placed(count, 0);
    std::vector<Hit> ordered;
    ordered.reserve(count);
    NtxIndex::Cursor c;
    for (bool ok = index.seek(c, std::string_view(key, keyWidth));
         ok && ordered.size() < count && compareKeys(c.key.data(), key, keyWidth) == 0; ok = index.next(c)) {
        Hit* at = std::lower_bound(first, last, c.recno, [](const Hit& h, RecNo r) { return h.recno < r; });
        // placed keeps a record listed twice under the key from being returned twice.
        if (at != last && at->recno == c.recno && placed[static_cast<std::size_t>(at - first)] == 0) {
            placed[static_cast<std::size_t>(at - first)] = 1;
            ordered.push_back(*at);
        }
    }
    for (std::size_t i = 0; i < count; ++i) {
        if (placed[i] == 0)
            ordered.push_back(first[i]);
    }
    std::copy(ordered.begin(), ordered.end(), first);
}

std::size_t blockRecords(std::uint32_t recordLength) {
    const std::size_t forced = g_blockRecords;
    // Records of 200 bytes give 5242 to a block; a record longer than a block still gets a block
    // of one.
    return forced > 0 ? forced : std::max<std::size_t>(1, kBlockBytes / recordLength);
}

// One search's reading of the table: its blocks go in turn to whichever thread asks next.
class Scan {
  public:
    // m_perBlock and m_start are used by later initialisers, so the members must stay declared in
    // this order. Blocks round up: 10 records by 4 give 3. The count is fixed here, so records
    // appended later are not searched.
    Scan(DbfTable& table, const Probe& probe, const KeyExpression* key, RecNo count)
        : m_file(table.file()),
          m_probe(probe),
          m_key(key),
          m_count(count),
          m_start(table.headerLength()),
          m_perBlock(blockRecords(probe.recordLength)),
          m_blocks((count + m_perBlock - 1) / m_perBlock),
          m_map(table.file().readMapping(m_start + std::uint64_t{count} * probe.recordLength)) {}

    std::size_t blocks() const { return m_blocks; }
    // Looked at between blocks: a block already begun is finished first.
    void stop() { m_stopped = true; }

    // Reads blocks until none is left or the scan stops; afterBlock runs after each.
    void read(Found& out, const std::function<void()>& afterBlock) {
        const std::uint32_t length = m_probe.recordLength;
        const std::size_t keyWidth = m_key != nullptr ? static_cast<std::size_t>(m_key->width()) : 0;
        std::vector<std::uint32_t> hits(m_perBlock);
        std::vector<char> buffer;
        std::string record(length, ' ');
        // The atomic increment gives each block number to one thread only.
        for (std::size_t b = m_next++; b < m_blocks && !m_stopped; b = m_next++) {
            const std::size_t first = b * m_perBlock;
            // The last block may be short: 10 records by 4 leave 2 for block 2.
            const std::size_t n = std::min<std::size_t>(m_perBlock, m_count - first);
            const std::uint64_t at = m_start + std::uint64_t{first} * length;
            if (const auto delay = g_blockDelay.load(); delay > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(delay));
            BlockTest t{&m_probe, nullptr, n, hits.data(), 0};
            bool mapped = false;
            if (m_map != nullptr) {
                t.bytes = m_map->data() + at;
                mapped = OsFile::readMapped(testBlock, &t);
            }
            if (!mapped) {  // not mapped, or cut short by another program: read what is left
                buffer.resize(n * length);
                // The division drops a record that was read in part.
                t.records = m_file.readSome(at, buffer.data(), buffer.size()) / length;
                t.bytes = buffer.data();
                testBlock(&t);
            }
            for (std::size_t i = 0; i < t.found; ++i) {
                const char* bytes = t.bytes + std::size_t{hits[i]} * length;
                if (m_key != nullptr) {
                    // The file may be cut after the test, so the record is copied out of the
                    // mapping before the key is computed. If that fails, neither key nor number is
                    // added and the two lists stay in step.
                    if (mapped) {
                        if (!OsFile::copyMapped(record.data(), bytes, length))
                            continue;
                        bytes = record.data();
                    }
                    out.keys.resize(out.keys.size() + keyWidth);
                    m_key->evaluate(bytes, out.keys.data() + out.keys.size() - keyWidth);
                }
                // Record numbers start at 1: hit 1 of block 2, with 4 to a block, is record 8 + 1
                // + 1 = 10.
                out.recnos.push_back(static_cast<RecNo>(first + hits[i] + 1));
            }
            if (afterBlock)
                afterBlock();
        }
    }

  private:
    const OsFile& m_file;
    const Probe& m_probe;
    const KeyExpression* m_key;
    RecNo m_count;
    std::uint64_t m_start;
    std::size_t m_perBlock;
    std::size_t m_blocks;
    std::shared_ptr<const ReadMapping> m_map;
    std::atomic<std::size_t> m_next{0};
    std::atomic<bool> m_stopped{false};
};

// Reads on threads of their own, one for each `found`, while the calling thread runs between()
// whenever blocks have been read; the first failure of either stops the others and is thrown here.
void readOnThreads(Scan& scan, std::vector<Found>& found, const std::function<void()>& between) {
    std::mutex mutex;
    std::condition_variable progress;
    std::size_t blocksRead = 0;
    // Set in full before any thread starts, so the waiting loop cannot take a late start for the
    // end.
    std::size_t running = found.size();
    std::exception_ptr failure;
    const auto fail = [&](std::exception_ptr e) {
        scan.stop();
        const std::lock_guard<std::mutex> lock(mutex);
        // Later failures are dropped; the first is what the caller sees.
        if (!failure)
            failure = std::move(e);
    };
    const auto work = [&](Found& out) {
        // An exception leaving a thread's function would end the program, so it is carried to the
        // calling thread instead.
        try {
            scan.read(out, [&] {
                {
                    const std::lock_guard<std::mutex> lock(mutex);
                    ++blocksRead;
                }
                progress.notify_one();
            });
        } catch (...) {
            fail(std::current_exception());
        }
        {
            const std::lock_guard<std::mutex> lock(mutex);
            --running;
        }
        progress.notify_one();
    };
    std::vector<std::thread> pool;
    pool.reserve(found.size());
    try {
        for (Found& out : found)
            pool.emplace_back(work, std::ref(out));
    } catch (...) {
        // Threads already started must be joined before the pool is destroyed, as destroying a
        // joinable std::thread terminates the program. Stopping the scan first keeps that wait
        // short.
        scan.stop();
        for (std::thread& t : pool)
            t.join();
        throw;
    }
    std::unique_lock<std::mutex> lock(mutex);
    if (g_readersEndFirst)
        progress.wait(lock, [&] { return running == 0; });
    // Blocks read since the last between() are followed by one more, even when every thread has
    // ended before this one first waits.
    for (std::size_t seen = 0;;) {
        // Blocks may pile up while between() runs: if the count goes from 1 to 4 meanwhile, one
        // call covers all three.
        progress.wait(lock, [&] { return blocksRead != seen || running == 0; });
        if (blocksRead == seen)
            break;
        seen = blocksRead;
        if (between && !failure) {
            // Released so that readers can count their blocks during between(), and because fail()
            // takes the same mutex.
            lock.unlock();
            try {
                between();
            } catch (...) {
                fail(std::current_exception());
            }
            lock.lock();
        }
    }
    lock.unlock();
    // The threads refer to locals of this function and to `found`, so they must end before it
    // returns or throws.
    for (std::thread& t : pool)
        t.join();
    if (failure)
        std::rethrow_exception(failure);
}

}  // namespace

// The former value is kept, so nested seams restore correctly when destroyed in reverse order.
ScanBlockRecords::ScanBlockRecords(std::size_t records) : m_previous(g_blockRecords.exchange(records)) {}

ScanBlockRecords::~ScanBlockRecords() {
    g_blockRecords = m_previous;
}

ScanBlockDelay::ScanBlockDelay(std::chrono::milliseconds delay)
    : m_previous(g_blockDelay.exchange(delay.count())) {}

ScanBlockDelay::~ScanBlockDelay() {
    g_blockDelay = m_previous;
}

ScanReadersEndFirst::ScanReadersEndFirst() : m_previous(g_readersEndFirst.exchange(true)) {}

ScanReadersEndFirst::~ScanReadersEndFirst() {
    g_readersEndFirst = m_previous;
}

std::vector<RecNo> findContaining(DbfTable& table, NtxIndex* order, const std::vector<int>& fields,
                                  std::string_view text, const std::function<void()>& between) {
    const RecNo count = table.refreshCount();
    Probe probe;
    probe.text = text;
    probe.recordLength = table.recordLength();
    // Read once, so that a switch during the search does not treat its records differently.
    probe.hide = deletedHidden();
    for (const int f : fields) {
        probe.offsets.push_back(table.offsets()[static_cast<std::size_t>(f)]);
        probe.widths.push_back(table.fields()[static_cast<std::size_t>(f)].width);
        probe.fieldsEnd =
            std::max(probe.fieldsEnd, static_cast<std::size_t>(probe.offsets.back() + probe.widths.back()));
    }
    const KeyExpression* key = order != nullptr ? &order->expression() : nullptr;
    const std::size_t keyWidth = key != nullptr ? static_cast<std::size_t>(key->width()) : 0;
    Scan scan(table, probe, key, count);
    // 3 blocks on 8 cores give 3 threads. hardware_concurrency may return 0 when it cannot tell,
    // hence the floor of 1.
    const auto threads = static_cast<unsigned>(std::min<std::size_t>(
        {scan.blocks(), std::max(1u, std::thread::hardware_concurrency()), kMaxThreads}));
    // An empty table has no blocks and so 0 threads, yet found.front() below needs an element.
    std::vector<Found> found(std::max(threads, 1u));
    if (threads <= 1)
        scan.read(found.front(), between);
    else
        readOnThreads(scan, found, between);

    std::vector<Hit> all;
    for (const Found& f : found) {
        for (std::size_t i = 0; i < f.recnos.size(); ++i)
            all.push_back({f.recnos[i], key != nullptr ? f.keys.data() + i * keyWidth : nullptr});
    }
    // Threads take blocks in no fixed sequence, so record order has to be restored here.
    std::sort(all.begin(), all.end(), [](const Hit& a, const Hit& b) { return a.recno < b.recno; });
    if (key != nullptr && all.size() > 1) {
        // Stable, so equal keys remain in record order, as orderTies requires.
        std::stable_sort(all.begin(), all.end(), [keyWidth](const Hit& a, const Hit& b) {
            return compareKeys(a.key, b.key, keyWidth) < 0;
        });
        // Takes each run of equal keys as [i, j): for keys A, B, B, C only the run from 1 to 3
        // goes to the index.
        for (std::size_t i = 0; i < all.size();) {
            std::size_t j = i + 1;
            while (j < all.size() && compareKeys(all[j].key, all[i].key, keyWidth) == 0)
                ++j;
            if (j - i > 1)
                orderTies(*order, all.data() + i, all.data() + j, keyWidth);
            i = j;
        }
    }
    std::vector<RecNo> recnos;
    recnos.reserve(all.size());
    for (const Hit& h : all)
        recnos.push_back(h.recno);
    return recnos;
}

}  // namespace store
