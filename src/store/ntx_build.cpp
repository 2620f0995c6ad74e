/*
 * An index is built wholly in memory and written in one go. Each record's key is computed and
 * turned into weight bytes, so that plain byte comparison gives the key order, and the items are
 * sorted by key and record number. From the number of items alone TreeShape works out how many
 * pages each subtree takes, which lets PageFiller place pages on several threads without any
 * coordination between them. The finished image then replaces the file at the path through
 * replaceIndexFile().
 */
#include "store/ntx_build.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "store/bulk_writer.h"
#include "store/dbf_table.h"
#include "store/key_expression.h"
#include "store/key_order.h"
#include "store/ntx_page_format.h"
#include "store/os_file.h"
#include "store/parallel.h"
#include "store/parallel_sort.h"

namespace store {

using namespace ntx;

namespace {

// Page offsets are stored in 32 bits; buildIndexFile() refuses a tree whose last page would start
// beyond this one.
constexpr std::uint64_t kLastPageOffset = 0xFFFFF000ULL;
constexpr std::size_t kReadBytes = std::size_t{1} << 20;

// A key in sort form: its first 16 weight bytes as two numbers, the rest looked up in the keys.
struct SortItem {
    // Loaded most significant byte first, so comparing the numbers gives the same order as
    // comparing the bytes.
    std::uint64_t head;
    std::uint64_t tail;
    std::uint32_t idx;  // record number - 1
};

// Missing bytes count as zero: the 3-byte key 01 02 03 gives 0x0102030000000000. All keys of an
// index have the same size, so the padding cannot change their order.
std::uint64_t bigEndian(const unsigned char* k, std::size_t from, std::size_t size) {
    std::uint64_t v = 0;
    for (std::size_t b = from; b < from + 8; ++b)
        v = (v << 8) | (b < size ? k[b] : 0);
    return v;
}

// The keys of every record in weight form (plain byte order is key order), read and keyed on
// several threads, each a run of whole records.
std::vector<SortItem> readKeys(DbfTable& table, const KeyExpression& expr, unsigned char* keys,
                               unsigned threads) {
    const RecNo count = table.count();
    const std::size_t ks = static_cast<std::size_t>(expr.width());
    const std::size_t rl = table.recordLength();
    const std::uint64_t base = table.headerLength();
    const OsFile& file = table.file();
    const std::uint8_t* w = keyWeights();
    std::vector<SortItem> items(count);
    // Each thread writes only the keys and items of its own records, first up to but not including
    // end, so the shared arrays need no lock.
    runParallel(threads, [&](unsigned t) {
        const std::size_t first = partBegin(count, t, threads);
        const std::size_t end = partBegin(count, t + 1, threads);
        const std::size_t chunk = std::max<std::size_t>(1, kReadBytes / rl);
        // The buffer holds at least one record, even for an empty part or a record longer than
        // kReadBytes.
        std::vector<char> buf(std::min(chunk, std::max<std::size_t>(end - first, 1)) * rl);
        for (std::size_t r = first; r < end;) {
            const std::size_t m = std::min(chunk, end - r);
            file.readExact(base + std::uint64_t{r} * rl, buf.data(), m * rl);
            for (std::size_t k = 0; k < m; ++k, ++r) {
                unsigned char* out = keys + r * ks;
                // The key is written straight into its final slot and then changed to weights in
                // place, so no second buffer is needed.
                expr.evaluate(buf.data() + k * rl, reinterpret_cast<char*>(out));
                for (std::size_t b = 0; b < ks; ++b)
                    out[b] = w[out[b]];
                items[r] = {bigEndian(out, 0, ks), bigEndian(out, 8, ks), static_cast<std::uint32_t>(r)};
            }
        }
    });
    return items;
}

// The shape of the tree the sequential builder writes: for `n` items under a node of height h,
// its separators and children; pages are laid out children first, each subtree in one run.
class TreeShape {
  public:
    // m_cap[h] is the most items a tree of height h can hold. With 3 keys a page that is 3, 15, 63
    // and so on. An empty table still gets height 1, a single page without items.
    TreeShape(std::uint64_t count, int maxKeys) {
        const auto mk = static_cast<std::uint64_t>(maxKeys);
        m_cap = {0, mk};
        while (m_cap.back() < count)
            m_cap.push_back(mk + (mk + 1) * m_cap.back());
    }
    std::size_t rootHeight() const { return m_cap.size() - 1; }

    struct Split {
        std::uint64_t children;  // k + 1
        std::uint64_t base;      // items in each child ...
        std::uint64_t rem;       // ... plus one for the first rem children
    };
    // Takes the fewest separators whose children can hold the rest, but at least one, and spreads
    // the items evenly. With 3 keys a page, 10 items at height 2 give 2 separators and children of
    // 3, 3 and 2 items.
    Split split(std::uint64_t n, std::size_t height) const {
        const std::uint64_t c = m_cap[height - 1];
        std::uint64_t k = n > c ? (n - c + c) / (c + 1) : 0;
        k = std::max<std::uint64_t>(k, 1);
        return {k + 1, (n - k) / (k + 1), (n - k) % (k + 1)};
    }

    // Child sizes in a split differ by at most one, so few distinct pairs occur and remembering
    // them keeps the recursion short. Since it stores results, one TreeShape must not be shared
    // between running threads.
    std::uint64_t pages(std::uint64_t n, std::size_t height) {
        if (height <= 1)
            return 1;
        const auto key = std::make_pair(n, height);
        if (auto it = m_pages.find(key); it != m_pages.end())
            return it->second;
        const Split s = split(n, height);
        std::uint64_t total = 1 + s.rem * pages(s.base + 1, height - 1);
        total += (s.children - s.rem) * pages(s.base, height - 1);
        m_pages.emplace(key, total);
        return total;
    }

  private:
    std::vector<std::uint64_t> m_cap;
    std::map<std::pair<std::uint64_t, std::size_t>, std::uint64_t> m_pages;
};

// Fills the pages of the new file in memory: the upper levels first, then the subtrees below
// them on several threads, each into its own run of pages.
class PageFiller {
  public:
    PageFiller(unsigned char* image, int keySize, int maxKeys, const unsigned char* keys,
               const std::vector<SortItem>& order)
        : m_image(image),
          m_keySize(static_cast<std::size_t>(keySize)),
          m_itemSize(static_cast<std::size_t>(keySize) + 8),
          m_maxKeys(maxKeys),
          m_keys(keys),
          m_order(order) {
        // The keys are held as weights but the file stores the original bytes. The weights are a
        // permutation, so each one leads back to a single byte.
        const std::uint8_t* w = keyWeights();
        for (int b = 0; b < 256; ++b)
            m_inverse[w[b]] = static_cast<unsigned char>(b);
    }

    // lo and hi are positions in the sorted order, hi not included. The subtree fills a run of
    // pages from firstPage, with its top page last.
    struct Task {
        std::uint64_t lo, hi;
        std::size_t height;
        std::uint64_t firstPage;
    };

    // Writes the pages above subtrees of at most `grain` items and lists those subtrees; gives
    // the offset of the subtree's top page.
    std::uint32_t plan(TreeShape& shape, std::uint64_t lo, std::uint64_t hi, std::size_t height,
                       std::uint64_t firstPage, std::uint64_t grain, std::vector<Task>& tasks) {
        if (height <= 1 || hi - lo <= grain) {
            tasks.push_back({lo, hi, height, firstPage});
            // The offset is known before the subtree is filled, because its top page is the last
            // of its run: 4 pages from page 5 end at page 8. The parent can therefore be written
            // now and the subtree later.
            return pageOffset(firstPage + shape.pages(hi - lo, height) - 1);
        }
        std::vector<std::uint64_t> at;
        std::vector<std::uint32_t> children;
        splitInto(shape, lo, hi, height, firstPage, at, children,
                  [&](std::uint64_t a, std::uint64_t b, std::uint64_t page) {
                      return plan(shape, a, b, height - 1, page, grain, tasks);
                  });
        const std::uint64_t own = firstPage + shape.pages(hi - lo, height) - 1;
        writePage(own, at, children);
        return pageOffset(own);
    }

    std::uint32_t fill(TreeShape& shape, std::uint64_t lo, std::uint64_t hi, std::size_t height,
                       std::uint64_t firstPage) {
        std::vector<std::uint64_t> at;
        std::vector<std::uint32_t> children;
        std::uint64_t next = firstPage;
        if (height <= 1) {
            for (std::uint64_t i = lo; i < hi; ++i)
                at.push_back(i);
        } else {
            // The children come first, and splitInto() gives the page after them, the same one
            // plan() promised to the parent.
            next = splitInto(shape, lo, hi, height, firstPage, at, children,
                             [&](std::uint64_t a, std::uint64_t b, std::uint64_t page) {
                                 return fill(shape, a, b, height - 1, page);
                             });
        }
        writePage(next, at, children);
        return pageOffset(next);
    }

  private:
    static std::uint32_t pageOffset(std::uint64_t page) {
        return static_cast<std::uint32_t>(page * kPageSize);
    }

    // Lays out the children of a node and gives the page after them (the node's own).
    template <class Child>
    std::uint64_t splitInto(TreeShape& shape, std::uint64_t lo, std::uint64_t hi, std::size_t height,
                            std::uint64_t firstPage, std::vector<std::uint64_t>& at,
                            std::vector<std::uint32_t>& children, Child child) {
        // Walks the sorted positions, leaving one separator between neighbouring children. For 10
        // items from position 0, the children take 0 to 2, 4 to 6 and 8 to 9, and positions 3 and
        // 7 become separators.
        const TreeShape::Split s = shape.split(hi - lo, height);
        std::uint64_t pos = lo;
        std::uint64_t page = firstPage;
        for (std::uint64_t j = 0; j < s.children; ++j) {
            const std::uint64_t cnt = s.base + (j < s.rem ? 1 : 0);
            children.push_back(child(pos, pos + cnt, page));
            page += shape.pages(cnt, height - 1);
            pos += cnt;
            if (j + 1 < s.children)
                at.push_back(pos++);
        }
        return page;
    }

    void writePage(std::uint64_t page, const std::vector<std::uint64_t>& at,
                   const std::vector<std::uint32_t>& children) {
        unsigned char* raw = m_image + page * kPageSize;
        // The image is allocated without being cleared, so the unused bytes of the page must be
        // zeroed here.
        std::memset(raw, 0, kPageSize);
        const int n = static_cast<int>(at.size());
        const auto base = static_cast<std::size_t>(firstItem(m_maxKeys));
        put16(raw, static_cast<std::uint32_t>(n));
        writeSlots(raw, m_maxKeys, static_cast<int>(m_itemSize));
        // There is one more child than there are keys, so the slot after the last item carries
        // only a child offset. A leaf has no children and gets 0 in that place.
        for (int i = 0; i <= n; ++i) {
            unsigned char* p = raw + base + static_cast<std::size_t>(i) * m_itemSize;
            put32(p, children.empty() ? 0 : children[static_cast<std::size_t>(i)]);
            if (i == n)
                break;
            const std::uint32_t idx = m_order[at[static_cast<std::size_t>(i)]].idx;
            put32(p + 4, idx + 1);
            const unsigned char* k = m_keys + std::size_t{idx} * m_keySize;
            for (std::size_t b = 0; b < m_keySize; ++b)
                p[8 + b] = m_inverse[k[b]];
        }
    }

    unsigned char* m_image;
    std::size_t m_keySize;
    std::size_t m_itemSize;
    int m_maxKeys;
    const unsigned char* m_keys;
    const std::vector<SortItem>& m_order;
    unsigned char m_inverse[256] = {};
};

}  // namespace

// The steps depend on each other: keys, sort, tree shape, pages, header, file. The old index is
// untouched until the image is complete, so a failure before that leaves it in place. between()
// runs after the keys, the sort, the pages and the replacement.
void buildIndexFile(const std::string& path, DbfTable& table, const std::string& expression, bool durable,
                    const std::function<void()>& between) {
    const auto stepDone = [&between] {
        if (between)
            between();
    };
    const KeyExpression expr(expression, table.fields(), table.offsets(), path);
    if (expression.size() > 255)
        throw StoreError(path, "key expression too long");
    const int ks = expr.width();
    const auto uks = static_cast<std::size_t>(ks);
    const int maxKeys = maxKeysFor(ks);
    const RecNo count = table.count();
    const unsigned threads = bulkThreads(count);

    const std::unique_ptr<unsigned char[]> keys(
        new unsigned char[std::max<std::size_t>(1, std::size_t{count} * uks)]);
    std::vector<SortItem> order = readKeys(table, expr, keys.get(), threads);
    stepDone();
    const unsigned char* kp = keys.get();
    parallelSort(
        order,
        [kp, uks](const SortItem& a, const SortItem& b) {
            if (a.head != b.head)
                return a.head < b.head;
            if (a.tail != b.tail)
                return a.tail < b.tail;
            // The two numbers cover the first 16 bytes, so only longer keys need the rest compared
            // in the key array.
            if (uks > 16) {
                const int c = std::memcmp(kp + std::size_t{a.idx} * uks + 16,
                                          kp + std::size_t{b.idx} * uks + 16, uks - 16);
                if (c != 0)
                    return c < 0;
            }
            // Equal keys go by record number. No two items then compare equal, so the result does
            // not depend on how the threads divided the work.
            return a.idx < b.idx;
        },
        threads);
    stepDone();

    TreeShape shape(count, maxKeys);
    const std::size_t height = shape.rootHeight();
    const std::uint64_t pages = shape.pages(count, height);
    if (pages * kPageSize > kLastPageOffset)
        throw StoreError(path, "index file too large");
    // The extra page is the header at page 0; the tree starts at page 1, as passed to plan()
    // below.
    const std::uint64_t bytes = (pages + 1) * kPageSize;
    const std::unique_ptr<unsigned char[]> image(new unsigned char[bytes]);

    PageFiller filler(image.get(), ks, maxKeys, keys.get(), order);
    std::vector<PageFiller::Task> tasks;
    // Aims at several tasks per thread without making them tiny: 10,000,000 records on 8 threads
    // give subtrees of at most 78125 items, while small tables stay at 4096.
    const std::uint64_t grain = std::max<std::uint64_t>(4096, count / (std::uint64_t{threads} * 16));
    const std::uint32_t root = filler.plan(shape, 0, count, height, 1, grain, tasks);
    std::atomic<std::size_t> nextTask{0};
    runParallel(std::min<unsigned>(threads, static_cast<unsigned>(tasks.size())), [&](unsigned) {
        // pages() changes its table of results, so each thread works on its own copy, which
        // already holds what plan() computed.
        TreeShape own = shape;
        // Each thread takes the next free task from the shared counter, so a slow subtree does not
        // hold up the others.
        for (std::size_t t = nextTask++; t < tasks.size(); t = nextTask++)
            filler.fill(own, tasks[t].lo, tasks[t].hi, tasks[t].height, tasks[t].firstPage);
    });
    // The header needs the root's offset, which plan() gave, and goes into page 0, which no task
    // writes.
    writeHeader(image.get(), root, ks, maxKeys, expression);
    stepDone();

    replaceIndexFile(path, [&](OsFile& out) {
        BulkWriter writer(out, 0, durable);
        writer.appendDirect(image.get(), bytes);
        writer.finish();
    });
    stepDone();
}

// write() must put the whole contents into the file it is given, which is still under a temporary
// name. An existing index is locked first and old stays in scope to the end, so an index in use is
// refused before anything is created.
void replaceIndexFile(const std::string& path, const std::function<void(OsFile&)>& write) {
    OsFile old;
    if (::access(path.c_str(), F_OK) == 0) {
        old.open(path);
        if (!old.tryModeLock(true))
            old.fail("the file is in use");
    }
    OsFile out;
    out.createAside(path);
    try {
        // Locked before the rename, so the new file is already held when it appears at the path.
        if (!out.tryModeLock(true))
            out.fail("the file is in use");
        write(out);
        out.renameTo(path);
    } catch (...) {
        // On any failure the file written aside is dropped, and the error goes on to the caller.
        out.discard();
        throw;
    }
}

}  // namespace store
