/*
 * Keeps a balanced tree of fixed-width keys and record numbers in a paged file, and reads, walks,
 * edits and rebuilds it. A Guard locks a shared file around an operation and rereads the header;
 * searches then record a path of Steps from the root down, and cursor moves work on that path
 * through cached pages. A changed header raises an epoch, which makes cached pages stale, and a
 * version, which makes cursors look up their key again. Edits decode pages into Nodes, write them
 * in a careful order and end in finishWrite, which raises the header counter that other handles
 * compare. A rebuild sorts the keys in memory and writes a new file through TreeWriter.
 */
#include "store/ntx_index.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>

#include <unistd.h>

#include "store/dbf_table.h"
#include "store/key_order.h"
#include "store/ntx_build.h"
#include "store/ntx_page_format.h"
#include "store/shared_folder.h"

namespace store {

using namespace ntx;

namespace {

// The one byte that readers and writers both lock, shared or exclusive, in lock layouts other than
// 2.
constexpr std::uint64_t kLockByte = 1000000000ULL;
// The pool runs from here through byte 4294967295, so it ends exactly at 4 GiB.
constexpr std::uint64_t kLockPoolStart = 4294901759ULL;  // lock layout 2
constexpr std::uint64_t kLockPoolLength = 65537ULL;
// Bounds every descent, so that child pointers forming a loop in a damaged file end in an error.
constexpr std::size_t kMaxDepth = 32;
// A page with n keys has n + 1 slots, so this must be at least m_maxKeys + 1.
constexpr std::size_t kMaxSlots = 128;
// Must be a power of two, because slots are picked by masking the page number.
constexpr std::size_t kCacheSlots = 4096;

const char* chars(const unsigned char* p) {
    return reinterpret_cast<const char*>(p);
}

}  // namespace

// A cached page: its raw bytes with the slot offsets already checked. Key order is the order of
// the slots, not of the items in the page, so an insert can move offsets and leave the items where
// they are.
struct NtxIndex::Page {
    std::uint32_t offset = 0;
    int n = 0;
    bool leaf = true;
    std::uint16_t slot[kMaxSlots] = {};
    unsigned char raw[kPageSize] = {};

    // An item is a 4-byte child, a 4-byte record number and the key, hence key size + 8. Item n,
    // after the last key, has a meaningful child only.
    const unsigned char* item(int i) const { return raw + slot[i]; }
    std::uint32_t child(int i) const { return le32(item(i)); }
    RecNo recno(int i) const { return le32(item(i) + 4); }
    const char* key(int i) const { return chars(item(i) + 8); }
};

// One key with the child page that holds the keys sorting before it, so inserting or erasing an
// item moves its left child along.
struct NtxIndex::Item {
    std::uint32_t child = 0;
    RecNo recno = 0;
    std::string key;
};

// An editable copy of a page. While an insert is under way it may hold one item more than a page
// can, which is what triggers the split.
struct NtxIndex::Node {
    std::vector<Item> items;
    std::uint32_t right = 0;  // child above the last key
    // Child j lies between keys j - 1 and j: with 3 items, children 0 to 2 come from the items and
    // child 3 is `right`.
    std::uint32_t child(std::size_t j) const { return j < items.size() ? items[j].child : right; }
    void setChild(std::size_t j, std::uint32_t c) {
        if (j < items.size())
            items[j].child = c;
        else
            right = c;
    }
};

// Holds the index lock of a shared file for one operation (nested uses share it).
class NtxIndex::Guard {
  public:
    Guard(NtxIndex& ix, bool write) : m_ix(ix) {
        // A file not opened shared takes no range lock and goes on with the header held in memory.
        if (!m_ix.m_shared)
            return;
        // Only the outermost Guard locks and rereads the header. An inner write Guard does not
        // upgrade an outer read lock, so an operation that writes must start with a write Guard.
        if (m_ix.m_lockDepth++ > 0)
            return;
        try {
            // The range is kept in the index, because a reader's byte is picked at random and the
            // unlock must name the same one.
            m_ix.pickLockRange(write);
            m_ix.m_file.lockRange(m_ix.m_lockStart, m_ix.m_lockLength,
                                  write ? OsFile::Lock::Exclusive : OsFile::Lock::Shared, true);
        } catch (...) {
            // The destructor does not run when a constructor throws, so the depth is put back by
            // hand.
            --m_ix.m_lockDepth;
            throw;
        }
        m_locked = true;
        // The header is read after the lock is held; read earlier, it could be out of date by the
        // time the lock is granted.
        try {
            // The end of the file is still known unless another writer changed it.
            if (m_ix.readHeader())
                m_ix.m_fileEnd = 0;
        } catch (...) {
            release();
            throw;
        }
    }
    ~Guard() {
        if (m_ix.m_shared)
            release();
    }
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;

  private:
    // Runs once per Guard. A nested Guard has m_locked false and just lowers the depth. Unlock
    // errors are swallowed because this also runs from the destructor.
    void release() {
        if (m_released)
            return;
        m_released = true;
        --m_ix.m_lockDepth;
        if (m_locked) {
            try {
                m_ix.m_file.unlockRange(m_ix.m_lockStart, m_ix.m_lockLength);
            } catch (...) {
            }
        }
    }
    NtxIndex& m_ix;
    bool m_locked = false;
    bool m_released = false;
};

// In layout 2 a reader locks one random byte and a writer the whole pool, so a writer conflicts
// with each reader while readers spread over many bytes. Two readers on the same byte still get
// along, as their locks are shared.
void NtxIndex::pickLockRange(bool write) {
    if (m_lockLayout != 2) {
        m_lockStart = kLockByte;
        m_lockLength = 1;
    } else if (write) {
        m_lockStart = kLockPoolStart;
        m_lockLength = kLockPoolLength;
    } else {
        // One generator per thread needs no locking. The remainder is 0 to 65535, so the byte lies
        // between pool start + 1 and pool start + 65536, the last of the pool.
        static thread_local std::minstd_rand pick(std::random_device{}());
        m_lockStart = kLockPoolStart + 1 + pick() % (kLockPoolLength - 1);
        m_lockLength = 1;
    }
}

// Defined here, where Page is a complete type, because the cache's unique_ptr needs that to delete
// its pages.
NtxIndex::NtxIndex() = default;
NtxIndex::~NtxIndex() = default;

void NtxIndex::damaged(const std::string& what) const {
    throw StoreError(m_file.path(), "damaged index (" + what + ")");
}

// Returns false when the mode lock is refused. A file that cannot be used throws instead, after
// everything opened so far has been closed.
bool NtxIndex::open(const std::string& path, OpenMode mode, DbfTable& table) {
    close();
    m_file.open(path);
    m_shared = mode == OpenMode::Shared;
    m_lockLayout = lockLayout();
    if (!m_file.tryModeLock(!m_shared)) {
        m_file.close();
        return false;
    }
    removeAbandonedAside(path);
    try {
        unsigned char h[kPageSize];
        const std::uint64_t size = m_file.size();
        m_knownSize = size;
        // The smallest index is the header page and one tree page.
        if (size < std::uint64_t{2} * kPageSize)
            damaged("file too short");
        m_file.readExact(0, h, kPageSize);
        const std::uint16_t sig = le16(h);
        m_keySize = le16(h + 14);
        m_itemSize = le16(h + 12);
        m_maxKeys = le16(h + 18);
        // Only the low three bits are compared: 0x06 and 0x0E pass, 0x07 does not.
        if ((sig & 0x07) != 0x06)
            damaged("signature");
        if (m_keySize < 1 || m_keySize > 256 || m_itemSize != m_keySize + 8)
            damaged("key size");
        // One key more than maxKeysFor gives is accepted, provided the slot table and m_maxKeys +
        // 1 items fit in a page. writeNode relies on this when it lays out a full page; the extra
        // item carries the last child.
        if (m_maxKeys < 2 || m_maxKeys > maxKeysFor(m_keySize) + 1 ||
            2 + 2 * (m_maxKeys + 1) + (m_maxKeys + 1) * m_itemSize > static_cast<int>(kPageSize))
            damaged("keys per page");
        // The least number of keys a page other than the root keeps after a removal, and the place
        // where a full page is split. A maximum of 5 gives 2.
        m_half = std::max(1, m_maxKeys / 2);
        if (h[280] != 0)
            throw StoreError(path, "descending indexes are not supported");
        if (h[282] != 0)
            throw StoreError(path, "conditional indexes are not supported");
        std::string text;
        // The expression ends at the first zero byte or after 256 bytes, whichever comes first.
        for (int i = 22; i < 22 + 256 && h[i] != 0; ++i)
            text.push_back(static_cast<char>(h[i]));
        m_expr = std::make_unique<KeyExpression>(text, table.fields(), table.offsets(), path);
        // Keys are built from the expression but compared over the stored size, so a difference
        // would make every lookup unreliable.
        if (m_expr->width() != m_keySize)
            damaged("key size does not match the expression");
        // Set to one more than the stored value, with 65535 wrapping to 0, so that readHeader is
        // sure to see a change.
        m_counter = static_cast<std::uint16_t>(le16(h + 2) + 1);  // forces the first check
        m_root = 0;
        m_cache.clear();
        // One slot per page where possible, rounded up to a power of two between 8 and
        // kCacheSlots: 100 pages give 128 slots, 10000 pages give 4096.
        m_cache.resize(
            std::min<std::size_t>(kCacheSlots, std::bit_ceil(std::max<std::uint64_t>(size / kPageSize, 8))));
        // Starts at 1 because a slot epoch of 0 means that the slot holds no usable page.
        m_epoch = 1;
        m_version = 1;
        m_lockDepth = 0;
        m_written = false;
        m_fileEnd = 0;
        m_height = 0;
        readHeader();
        // Comes last, when the expression, the cache and the header fields are all in place.
        repairIfInterrupted(table);
    } catch (...) {
        close();
        throw;
    }
    return true;
}

// open calls this both before it starts and after a failure, so it must cope with an index that is
// only partly set up.
void NtxIndex::close() {
    m_mark.close();
    m_file.close();
    m_cache.clear();
    m_expr.reset();
}

// m_knownSize remembers the file size, and the system is asked again only when a read reaches past
// it. That is how pages added by another handle are noticed without a size query per read.
void NtxIndex::readAt(std::uint64_t offset, void* buf, std::size_t len) {
    if (offset + len > m_knownSize)
        m_knownSize = m_file.size();
    if (offset + len > m_knownSize)
        damaged("page beyond the end of the file");
    if (const char* map = m_file.mapped(m_knownSize)) {
        // A failed copy means that the mapped range is no longer backed by the file. The size is
        // then taken afresh, and the read either fails as damage or goes through the file.
        if (OsFile::copyMapped(buf, map + offset, len))
            return;
        m_knownSize = m_file.size();  // cut by another program
        if (offset + len > m_knownSize)
            damaged("page beyond the end of the file");
    }
    m_file.readExact(offset, buf, len);
}

// Another writer finished an update since the header was last read (a plain read, no lock).
bool NtxIndex::counterMoved() {
    if (!m_shared)
        return false;
    unsigned char c[2];
    const char* map = m_file.mapped(m_knownSize);
    if (map == nullptr || !OsFile::copyMapped(c, map + 2, 2))
        m_file.readExact(2, c, 2);
    // Tested for a difference, not for a larger value, so the wrap from 65535 to 0 counts as a
    // change too.
    return le16(c) != m_counter;
}

// Checks the values before storing them, so a bad header leaves the fields in memory as they were.
// A free list of 0 is empty, while a root of 0 is damage. Returns whether anything differed.
bool NtxIndex::readHeader() {
    unsigned char h[12];
    readAt(0, h, sizeof h);
    const std::uint16_t counter = le16(h + 2);
    const std::uint32_t root = le32(h + 4);
    const std::uint32_t freePage = le32(h + 8);
    if (root == 0 || root % kPageSize != 0)
        damaged("root page");
    if (freePage % kPageSize != 0)
        damaged("free list");
    // Root and free list are compared as well as the counter, because allocPage and a root split
    // write the header before finishWrite raises the counter. An update cut short in between shows
    // only there.
    const bool changed = counter != m_counter || root != m_root || freePage != m_free;
    m_counter = counter;
    m_root = root;
    // Remembers which root the file names, so that finishWrite can tell whether a new one still
    // has to be written.
    m_headerRoot = root;
    m_free = freePage;
    if (changed)
        dropCache();
    return changed;
}

// Frees no memory: pages stay in their slots but no longer match the epoch, and fetch reads them
// again. A height of 0 means not known.
void NtxIndex::dropCache() {
    ++m_epoch;
    ++m_version;
    m_height = 0;
}

// The temporary Guard is the whole work: its constructor takes the lock and refreshes the header.
void NtxIndex::sync() {
    if (m_shared)
        Guard g(*this, false);
}

// The first leaf reached fixes the height, and later pages must agree with it. A leaf at depth 2
// sets the height to 3; after that a leaf at depth 1 or an inner page at depth 2 is damage.
void NtxIndex::checkDepth(const Page& p, std::size_t depth) {
    if (depth >= kMaxDepth)
        damaged("tree too deep");
    if (m_height == 0) {
        if (p.leaf)
            m_height = depth + 1;
    } else if (p.leaf != (depth + 1 == m_height)) {
        damaged("unbalanced tree");
    }
}

// Each page number maps to exactly one slot: with 8 slots, pages 3 and 11 share one. Loading
// either overwrites the other in place, so a PagePtr is good only until another page lands in its
// slot. Copy out what is needed before the next fetch.
NtxIndex::Page& NtxIndex::slotFor(std::uint32_t offset) {
    CacheSlot& slot = m_cache[(offset / kPageSize) & (m_cache.size() - 1)];
    if (!slot.page)
        slot.page = std::make_unique<Page>();
    slot.epoch = 0;  // set again once the page is whole
    return *slot.page;
}

// Checks the page fully before the slot gets the current epoch. When a check throws, the slot
// keeps epoch 0 and the bad page is not served from the cache.
NtxIndex::PagePtr NtxIndex::load(std::uint32_t offset, std::size_t depth) {
    if (offset == 0 || offset % kPageSize != 0)
        damaged("page offset");
    Page& page = slotFor(offset);
    page.offset = offset;
    readAt(offset, page.raw, kPageSize);
    const int n = le16(page.raw);
    if (n > m_maxKeys)
        damaged("key count");
    page.n = n;
    // The loop includes slot n, whose item carries the child above the last key.
    for (int i = 0; i <= n; ++i) {
        const int s = le16(page.raw + slotOffset(i));
        if (s < 2 || s + m_itemSize > static_cast<int>(kPageSize))
            damaged("item offset");
        page.slot[i] = static_cast<std::uint16_t>(s);
    }
    page.leaf = page.child(0) == 0;
    for (int i = 0; i <= n; ++i) {
        const std::uint32_t c = page.child(i);
        // Either every child is zero, in a leaf, or none is; a mixture would send a descent to
        // page 0.
        if ((c == 0) != page.leaf || c % kPageSize != 0)
            damaged("child page");
    }
    checkDepth(page, depth);
    m_cache[(offset / kPageSize) & (m_cache.size() - 1)].epoch = m_epoch;
    return &page;
}

// Reads the children from..to of a page under one lock (a walk in key order needs them next).
void NtxIndex::prefetch(const Page& parent, int from, int to, std::size_t depth) {
    // The gain is one lock instead of several, so there is nothing to do when no lock is needed or
    // one is already held.
    if (!m_shared || m_lockDepth > 0)
        return;
    std::uint32_t wanted[kMaxSlots];
    int count = 0;
    for (int j = std::max(from, 0); j <= std::min(to, parent.n); ++j) {
        // The offsets are collected before the first load, since a load may overwrite the slot
        // that holds `parent`.
        const std::uint32_t off = parent.child(j);
        const CacheSlot& slot = m_cache[(off / kPageSize) & (m_cache.size() - 1)];
        if (!(slot.epoch == m_epoch && slot.page && slot.page->offset == off))
            wanted[count++] = off;
    }
    // A single missing page is left to fetch, which takes the lock itself.
    if (count < 2)
        return;
    const std::uint64_t epoch = m_epoch;
    Guard g(*this, false);
    // The Guard may have found a changed header. The offsets collected above then belong to the
    // old tree and must not be read.
    if (m_epoch != epoch)
        throw TreeChanged{};
    for (int k = 0; k < count; ++k)
        load(wanted[k], depth);
}

// `depth` is the number of pages above this one. It is checked on a cache hit too, because a
// damaged tree can reach the same page at two depths.
NtxIndex::PagePtr NtxIndex::fetch(std::uint32_t offset, std::size_t depth) {
    const CacheSlot& slot = m_cache[(offset / kPageSize) & (m_cache.size() - 1)];
    if (slot.epoch == m_epoch && slot.page && slot.page->offset == offset) {
        checkDepth(*slot.page, depth);
        return slot.page.get();
    }
    if (m_shared && m_lockDepth == 0) {
        // A page missing from the cache is read under the lock; when the file changed meanwhile the
        // cached path is stale and the caller starts again.
        const std::uint64_t epoch = m_epoch;
        Guard g(*this, false);
        if (m_epoch != epoch)
            throw TreeChanged{};
        return load(offset, depth);
    }
    return load(offset, depth);
}

// Appends to the path, which may already hold the pages above `from`. The leaf can be empty, so
// callers pass the result to normalizeForward.
void NtxIndex::descendLeft(std::vector<Step>& path, std::uint32_t from) {
    std::uint32_t off = from;
    for (;;) {
        const PagePtr p = fetch(off, path.size());
        path.push_back({off, 0});
        if (p->leaf)
            return;
        off = p->child(0);
    }
}

// Inner steps get index n, the child above the last key, while the leaf gets n - 1. An empty leaf
// therefore gets -1, which normalizeBackward removes.
void NtxIndex::descendRight(std::vector<Step>& path, std::uint32_t from) {
    std::uint32_t off = from;
    for (;;) {
        const PagePtr p = fetch(off, path.size());
        if (p->leaf) {
            path.push_back({off, p->n - 1});
            return;
        }
        path.push_back({off, p->n});
        off = p->child(p->n);
    }
}

// Climbs until the path ends on a real key. An inner step's index names the child taken and also
// the key just after that child, so nothing needs adding on the way up: when a leaf of 3 keys
// stands at index 3, a parent at index 1 gives its key 1.
bool NtxIndex::normalizeForward(std::vector<Step>& path) {
    while (!path.empty()) {
        const Step t = path.back();
        const PagePtr p = fetch(t.page, path.size() - 1);
        if (t.index >= 0 && t.index < p->n)
            return true;
        path.pop_back();
    }
    return false;
}

// The mirror case: the key before child i is key i - 1, so each step up lowers the index. A parent
// at index 0 becomes -1 and is removed as well.
bool NtxIndex::normalizeBackward(std::vector<Step>& path) {
    while (!path.empty()) {
        if (path.back().index >= 0)
            return true;
        path.pop_back();
        if (path.empty())
            return false;
        path.back().index -= 1;
    }
    return false;
}

// Finds the first item not below the key, or not below key and record number together with
// `withRecno`. Only the bytes given are compared, so a short key works as a prefix. The path runs
// down to a leaf even when an inner key is equal, since an earlier equal one may lie below. Its
// last index can be n, one past the keys.
void NtxIndex::lowerBound(std::vector<Step>& path, std::string_view key, RecNo recno, bool withRecno) {
    path.clear();
    const std::size_t len = std::min<std::size_t>(key.size(), static_cast<std::size_t>(m_keySize));
    std::uint32_t off = m_root;
    for (;;) {
        const PagePtr p = fetch(off, path.size());
        int lo = 0;
        int hi = p->n;
        while (lo < hi) {
            const int mid = (lo + hi) / 2;
            int cmp = compareKeys(p->key(mid), key.data(), len);
            if (cmp == 0 && withRecno) {
                const RecNo r = p->recno(mid);
                cmp = r < recno ? -1 : (r > recno ? 1 : 0);
            }
            if (cmp < 0)
                lo = mid + 1;
            else
                hi = mid;
        }
        // With keys A, C, E and a search for D, lo is 2, and child 2 holds what lies between C and
        // E.
        path.push_back({off, lo});
        if (p->leaf)
            return;
        off = p->child(lo);
    }
}

// Key and record number are copied into the cursor so that relocate can find the place again once
// the path is out of date.
void NtxIndex::setFromTop(Cursor& c) {
    const Step t = c.path.back();
    const PagePtr p = fetch(t.page, c.path.size() - 1);
    c.key.assign(p->key(t.index), static_cast<std::size_t>(m_keySize));
    c.recno = p->recno(t.index);
    c.valid = true;
    c.version = m_version;
}

// Looks at cached memory only, with no lock and no read. A result of 0 means unknown, for example
// past the end of this leaf, and not that the index has ended.
RecNo NtxIndex::peek(const Cursor& c, int ahead) const {
    if (!c.valid || c.version != m_version || c.path.empty())
        return 0;
    const Step t = c.path.back();
    const CacheSlot& slot = m_cache[(t.page / kPageSize) & (m_cache.size() - 1)];
    if (slot.epoch != m_epoch || !slot.page || slot.page->offset != t.page || !slot.page->leaf)
        return 0;
    const int i = t.index + ahead;
    return i < slot.page->n ? slot.page->recno(i) : 0;
}

bool NtxIndex::first(Cursor& c) {
    Guard g(*this, false);
    c.path.clear();
    descendLeft(c.path, m_root);
    if (!normalizeForward(c.path)) {
        c.valid = false;
        return false;
    }
    setFromTop(c);
    return true;
}

bool NtxIndex::last(Cursor& c) {
    Guard g(*this, false);
    c.path.clear();
    descendRight(c.path, m_root);
    if (!normalizeBackward(c.path)) {
        c.valid = false;
        c.path.clear();
        return false;
    }
    setFromTop(c);
    return true;
}

// True means that some key at or after the prefix exists, not that it matches; the caller has to
// compare c.key.
bool NtxIndex::seek(Cursor& c, std::string_view prefix) {
    Guard g(*this, false);
    lowerBound(c.path, prefix, 0, false);
    if (!normalizeForward(c.path)) {
        c.valid = false;
        return false;
    }
    setFromTop(c);
    return true;
}

// `key` must have full width, as whole keys are compared. When the item is absent, the path is
// left on the first item after its place, or empty when none follows.
bool NtxIndex::findItem(std::vector<Step>& path, std::string_view key, RecNo recno) {
    const auto matches = [&](bool withRecno) {
        const Step t = path.back();
        const PagePtr p = fetch(t.page, path.size() - 1);
        return compareKeys(p->key(t.index), key.data(), static_cast<std::size_t>(m_keySize)) == 0 &&
               (!withRecno || p->recno(t.index) == recno);
    };
    lowerBound(path, key, recno, true);
    if (normalizeForward(path) && matches(true))
        return true;
    // Equal keys written elsewhere need not follow record order.
    lowerBound(path, key, 0, false);
    bool ok = normalizeForward(path);
    // Walks through the equal keys one by one, so the cost grows with the number of duplicates.
    while (ok && matches(false)) {
        const Step t = path.back();
        if (fetch(t.page, path.size() - 1)->recno(t.index) == recno)
            return true;
        Cursor tmp;
        tmp.path = std::move(path);
        ok = stepImpl(tmp, true);
        path = std::move(tmp.path);
    }
    // The walk has moved or emptied the path, so the place is searched again for the caller.
    lowerBound(path, key, recno, true);
    normalizeForward(path);
    return false;
}

// Returns true when the cursor's own item is still there. Otherwise the cursor stands on the item
// that follows, or is invalid when there is none; step depends on this difference.
bool NtxIndex::relocate(Cursor& c) {
    const std::string key = c.key;
    const RecNo recno = c.recno;
    const bool exact = findItem(c.path, key, recno);
    if (c.path.empty()) {
        c.valid = false;
        c.version = m_version;
        return false;
    }
    setFromTop(c);
    return exact;
}

bool NtxIndex::locate(Cursor& c, std::string_view key, RecNo recno) {
    Guard g(*this, false);
    c.key.assign(key.substr(0, static_cast<std::size_t>(m_keySize)));
    // findItem compares the full width, so a short key is filled with spaces: "AB" in a 5-byte
    // index becomes "AB" and three spaces.
    c.key.resize(static_cast<std::size_t>(m_keySize), ' ');
    c.recno = recno;
    return relocate(c);
}

// After a key in an inner page comes the leftmost key under the child to its right, and before it
// the rightmost key under the child to its left. Within a leaf the index moves by one, and the
// normalize methods climb when the leaf runs out.
bool NtxIndex::stepImpl(Cursor& c, bool forward) {
    std::vector<Step>& path = c.path;
    if (path.empty())
        return false;
    const Step t = path.back();
    const PagePtr p = fetch(t.page, path.size() - 1);
    bool ok;
    if (forward) {
        // Set before the descent, so that climbing back later lands on key t.index + 1 and not on
        // the one just left.
        path.back().index = t.index + 1;
        if (!p->leaf) {
            // Taken before prefetch, which may overwrite this page's slot.
            const std::uint32_t child = p->child(t.index + 1);
            prefetch(*p, t.index + 1, t.index + 8, path.size());
            descendLeft(path, child);
        }
        ok = normalizeForward(path);
    } else {
        if (p->leaf) {
            path.back().index = t.index - 1;
        } else {
            // The index stays at t.index: normalizeBackward lowers it when the walk climbs back to
            // this page.
            const std::uint32_t child = p->child(t.index);
            prefetch(*p, t.index - 7, t.index, path.size());
            descendRight(path, child);
        }
        ok = normalizeBackward(path);
    }
    if (!ok) {
        path.clear();
        c.valid = false;
        return false;
    }
    setFromTop(c);
    return true;
}

bool NtxIndex::step(Cursor& c, bool forward) {
    if (!c.valid)
        return false;
    // Without a lock the path can be used as long as neither this handle nor another has changed
    // the tree. TreeChanged may leave the path half moved, but key and record number are still the
    // old ones, since setFromTop writes them last, so relocate can start from them.
    if (c.version == m_version && !counterMoved()) {
        try {
            return stepImpl(c, forward);
        } catch (const TreeChanged&) {
        }
    }
    Guard g(*this, false);
    // The current item is gone and the cursor is already on its successor. With keys 10, 20, 30
    // and 20 removed, it stands on 30: a forward step is finished, a backward step goes on to 10,
    // and with nothing after it the backward step is the last key.
    if (!relocate(c)) {
        if (forward)
            return c.valid;
        if (!c.valid)
            return last(c);
    }
    return stepImpl(c, forward);
}

// Estimates the place as 0 to 1 by assuming that all children of a page hold equally much. With
// one key in the root, child 1 and index 0 of a 4-key leaf give 0.5 + 0.5 * 0.125 = 0.5625. An
// invalid cursor counts as the end.
double NtxIndex::position(Cursor& c) {
    Guard g(*this, false);
    if (!c.valid)
        return 1.0;
    if (c.version != m_version)
        relocate(c);
    if (!c.valid)
        return 1.0;
    double pos = 0.0;
    double scale = 1.0;
    for (std::size_t d = 0; d < c.path.size(); ++d) {
        const PagePtr p = fetch(c.path[d].page, d);
        const double n = p->n;
        const double i = c.path[d].index;
        if (d + 1 == c.path.size()) {
            // A leaf key counts as the middle of its share, and an inner key as the border between
            // the children beside it.
            pos += p->leaf ? scale * (i + 0.5) / std::max(n, 1.0) : scale * (i + 1.0) / (n + 1.0);
        } else {
            pos += scale * i / (n + 1.0);
            scale /= n + 1.0;
        }
    }
    return std::clamp(pos, 0.0, 1.0);
}

// The reverse of position: 0.5625 with one root key gives t = 1.125, so child 1 with 0.125 left
// over, which is index 0 in a leaf of 4. NaN is taken as 0.
bool NtxIndex::goPosition(Cursor& c, double position) {
    Guard g(*this, false);
    double pos = std::clamp(std::isnan(position) ? 0.0 : position, 0.0, 1.0);
    c.path.clear();
    std::uint32_t off = m_root;
    for (;;) {
        const PagePtr p = fetch(off, c.path.size());
        if (p->leaf) {
            // Position 1.0 would give index n and is capped to the last key. An empty leaf gives
            // -1, raised to 0, which normalizeForward then drops.
            const int i = std::min(static_cast<int>(pos * p->n), p->n - 1);
            c.path.push_back({off, std::max(i, 0)});
            break;
        }
        const double t = pos * (p->n + 1);
        const int j = std::min(static_cast<int>(t), p->n);
        pos = t - j;
        c.path.push_back({off, j});
        off = p->child(j);
    }
    if (!normalizeForward(c.path))
        return last(c);
    setFromTop(c);
    return true;
}

// Copies everything, so the Node stays good when the page's cache slot is reused.
NtxIndex::Node NtxIndex::decode(const Page& p) const {
    Node node;
    node.items.resize(static_cast<std::size_t>(p.n));
    for (int i = 0; i < p.n; ++i) {
        Item& it = node.items[static_cast<std::size_t>(i)];
        it.child = p.child(i);
        it.recno = p.recno(i);
        it.key.assign(p.key(i), static_cast<std::size_t>(m_keySize));
    }
    node.right = p.child(p.n);
    return node;
}

// Lays the items out afresh in key order. The node must hold at most m_maxKeys items, because
// nothing is checked here. If the write throws, the slot keeps epoch 0 and the page is read again
// when next needed.
void NtxIndex::writeNode(std::uint32_t offset, const Node& node) {
    Page* page = &slotFor(offset);
    page->offset = offset;
    unsigned char* raw = page->raw;
    std::memset(raw, 0, kPageSize);
    const int n = static_cast<int>(node.items.size());
    const int base = 2 + 2 * (m_maxKeys + 1);
    put16(raw, static_cast<std::uint32_t>(n));
    // Unused slots get offsets as well: insertInLeaf takes the one after the last child as its
    // free space.
    for (int i = 0; i <= m_maxKeys; ++i) {
        const int s = base + i * m_itemSize;
        put16(raw + slotOffset(i), static_cast<std::uint32_t>(s));
        page->slot[i] = static_cast<std::uint16_t>(s);
    }
    for (int i = 0; i < n; ++i) {
        const Item& it = node.items[static_cast<std::size_t>(i)];
        unsigned char* p = raw + base + std::ptrdiff_t{i} * m_itemSize;
        put32(p, it.child);
        put32(p + 4, it.recno);
        // The key fills its fixed-width field; the format has no terminator.
        std::memcpy(p + 8, it.key.data(),  // NOLINT(bugprone-not-null-terminated-result)
                    std::min<std::size_t>(it.key.size(), static_cast<std::size_t>(m_keySize)));
    }
    put32(raw + base + std::ptrdiff_t{n} * m_itemSize, node.right);
    page->n = n;
    page->leaf = node.right == 0;
    m_file.writeWithin(offset, raw, kPageSize, m_knownSize);
    m_knownSize = std::max<std::uint64_t>(m_knownSize, offset + kPageSize);
    m_cache[(offset / kPageSize) & (m_cache.size() - 1)].epoch = m_epoch;
}

// Keeps the item layout of `raw` as it is, unlike writeNode. `raw` must not be the cached page's
// own buffer, since it is copied into that.
void NtxIndex::writeRaw(std::uint32_t offset, const unsigned char* raw) {
    Page* page = &slotFor(offset);
    std::memcpy(page->raw, raw, kPageSize);
    page->offset = offset;
    page->n = le16(raw);
    for (int i = 0; i <= page->n; ++i)
        page->slot[i] = le16(raw + slotOffset(i));
    page->leaf = page->child(0) == 0;
    m_file.writeWithin(offset, raw, kPageSize, m_knownSize);
    m_knownSize = std::max<std::uint64_t>(m_knownSize, offset + kPageSize);
    m_cache[(offset / kPageSize) & (m_cache.size() - 1)].epoch = m_epoch;
}

// Takes the head of the free list first, and otherwise a page past the end. A free page is an
// empty one whose first item's child field holds the next free page, the form finishWrite gives
// it.
std::uint32_t NtxIndex::allocPage() {
    if (m_free != 0) {
        const std::uint32_t off = m_free;
        unsigned char raw[kPageSize];
        readAt(off, raw, kPageSize);
        const int s = le16(raw + 2);
        if (s < 2 || s + 4 > static_cast<int>(kPageSize))
            damaged("free list");
        const std::uint32_t next = le32(raw + s);
        // A page that names itself as next would be handed out again and again.
        if (next % kPageSize != 0 || next == off)
            damaged("free list");
        // Off the list on disk before it is used: cut short, the page is lost, never used twice.
        m_free = next;
        writeHeader();
        return off;
    }
    // Zero means that the end is not known. The size is rounded up to whole pages and is never
    // less than two. The end is then counted in memory, because a page handed out may not be
    // written yet when the next one is asked for.
    if (m_fileEnd == 0) {
        m_fileEnd = std::max<std::uint64_t>((m_file.size() + kPageSize - 1) / kPageSize * kPageSize,
                                            std::uint64_t{2} * kPageSize);
    }
    // Child and root fields are 32 bits wide, so a page offset must fit in them.
    if (m_fileEnd > 0xFFFFF000ULL)
        throw StoreError(m_file.path(), "index file too large");
    const auto off = static_cast<std::uint32_t>(m_fileEnd);
    m_fileEnd += kPageSize;
    return off;
}

// Pages leave the tree at the end of the update (finishWrite), once nothing points at them.
void NtxIndex::freePage(std::uint32_t offset) {
    m_freed.push_back(offset);
}

// Writes just the 10 bytes from offset 2: counter, root and free list. The signature before them
// and the fields after them stay untouched.
void NtxIndex::writeHeader() {
    unsigned char h[10];
    put16(h, m_counter);
    put32(h + 2, m_root);
    put32(h + 6, m_free);
    m_file.writeWithin(2, h, sizeof h, m_knownSize);
    m_headerRoot = m_root;
}

void NtxIndex::finishWrite() {
    if (!m_freed.empty()) {
        // The new root must be in the file before the old root page is overwritten as a free page.
        if (m_root != m_headerRoot)
            writeHeader();  // the old root is still named there
        // Each page becomes the new head: freeing A and then B onto a list that starts at C gives
        // B, A, C.
        for (const std::uint32_t offset : m_freed) {
            Node empty;
            empty.right = m_free;
            // A free page is not a leaf of the tree; keep it out of the cache's depth checks.
            writeNode(offset, empty);
            m_cache[(offset / kPageSize) & (m_cache.size() - 1)].epoch = 0;
            m_free = offset;
        }
        m_freed.clear();
    }
    // Raised after the pages are written, so a handle that sees the new value finds the finished
    // update.
    ++m_counter;
    writeHeader();
    // Paths held by this handle's cursors may be wrong now. The epoch stays, because the page
    // writes kept the cache in step.
    ++m_version;
    m_written = true;
}

// A key that fits its leaf goes into the leaf's first free item slot; the slot offsets move up
// one place from the insertion point, the other bytes of the page stay as they are.
bool NtxIndex::insertInLeaf(const Step& at, std::size_t depth, std::string_view key, RecNo recno) {
    const PagePtr p = fetch(at.page, depth);
    // False is no error: insertLocked then decodes the leaf and takes the general way.
    if (!p->leaf || p->n >= m_maxKeys)
        return false;
    const int n = p->n;
    // Slot n + 1 exists because n is below m_maxKeys. Its offset is checked before use, since
    // pages from other writers may leave anything in it.
    const int freeSlot = le16(p->raw + slotOffset(n + 1));
    if (freeSlot < 2 + 2 * (m_maxKeys + 1) || freeSlot + m_itemSize > static_cast<int>(kPageSize))
        return false;
    for (int i = 0; i <= n; ++i)
        if (std::abs(static_cast<int>(p->slot[i]) - freeSlot) < m_itemSize)
            return false;  // not free
    unsigned char raw[kPageSize];
    std::memcpy(raw, p->raw, kPageSize);
    const int k = at.index;
    put16(raw, static_cast<std::uint32_t>(n + 1));
    // Moves the offsets k to n, including the one of the last child: with n = 3 and k = 1, three
    // offsets move up.
    std::memmove(raw + slotOffset(k + 1), p->raw + slotOffset(k), 2 * static_cast<std::size_t>(n + 1 - k));
    put16(raw + slotOffset(k), static_cast<std::uint32_t>(freeSlot));
    unsigned char* item = raw + freeSlot;
    put32(item, 0);
    put32(item + 4, recno);
    const std::size_t len = std::min(key.size(), static_cast<std::size_t>(m_keySize));
    std::memcpy(item + 8, key.data(), len);
    std::memset(item + 8 + len, ' ', static_cast<std::size_t>(m_keySize) - len);
    writeRaw(at.page, raw);
    return true;
}

// Equal keys are accepted and placed by record number. When the quick way into the leaf fails, the
// item goes into a decoded node, and splits climb for as long as a page overflows.
void NtxIndex::insertLocked(std::string_view key, RecNo recno) {
    std::vector<Step> path;
    lowerBound(path, key, recno, true);
    if (insertInLeaf(path.back(), path.size() - 1, key, recno)) {
        finishWrite();
        return;
    }
    std::size_t level = path.size() - 1;
    Node node = decode(*fetch(path[level].page, level));
    Item fresh{0, recno, std::string(key)};
    fresh.key.resize(static_cast<std::size_t>(m_keySize), ' ');
    node.items.insert(node.items.begin() + path[level].index, std::move(fresh));
    std::uint32_t nodeOff = path[level].page;
    // The pages a split takes keys from are written last, from the top down: first the new pages
    // and the page above them, so that a write cut short leaves a key twice, never missing.
    std::vector<std::pair<std::uint32_t, Node>> shrunk;
    for (;;) {
        if (static_cast<int>(node.items.size()) <= m_maxKeys) {
            writeNode(nodeOff, node);
            break;
        }
        // With at most 4 keys and m_half 2, five items split so that 0 and 1 stay, 2 goes up and 3
        // and 4 move to the new right page.
        const auto h = static_cast<std::size_t>(m_half);
        Item median = node.items[h];
        Node right;
        for (std::size_t i = h + 1; i < node.items.size(); ++i)
            right.items.push_back(std::move(node.items[i]));
        right.right = node.right;
        node.items.erase(node.items.begin() + static_cast<long>(h), node.items.end());
        // The keys under the median's child sort before the median, so they stay with the left
        // page.
        node.right = median.child;
        const std::uint32_t rightOff = allocPage();
        writeNode(rightOff, right);
        median.child = nodeOff;
        shrunk.emplace_back(nodeOff, std::move(node));
        // The root itself was split: the tree grows by one level, and the header names the new
        // root before the old one loses its keys.
        if (level == 0) {
            Node root;
            root.items.push_back(std::move(median));
            root.right = rightOff;
            const std::uint32_t rootOff = allocPage();
            writeNode(rootOff, root);
            m_root = rootOff;
            m_height = 0;
            writeHeader();
            break;
        }
        --level;
        Node parent = decode(*fetch(path[level].page, level));
        const auto j = static_cast<std::size_t>(path[level].index);
        parent.items.insert(parent.items.begin() + static_cast<long>(j), std::move(median));
        // The median was inserted at j and points to the left page. The parent's former pointer to
        // the unsplit page has moved to j + 1 and must now name the right page.
        parent.setChild(j + 1, rightOff);
        node = std::move(parent);
        nodeOff = path[level].page;
    }
    for (auto it = shrunk.rbegin(); it != shrunk.rend(); ++it)
        writeNode(it->first, it->second);
    finishWrite();
}

// Returns false without writing when the key and record pair is not there. Otherwise the item
// comes out of a leaf, and pages that get too small are refilled or merged on the way up.
bool NtxIndex::removeLocked(std::string_view key, RecNo recno) {
    std::vector<Step> path;
    std::string full(key.substr(0, static_cast<std::size_t>(m_keySize)));
    full.resize(static_cast<std::size_t>(m_keySize), ' ');
    if (!findItem(path, full, recno))
        return false;
    std::size_t level = path.size() - 1;
    const PagePtr top = fetch(path[level].page, level);
    Node node;
    // A key in an inner page separates two children and cannot simply go. Its predecessor, the
    // last key of the rightmost leaf under its left child, takes its place, and the removal goes
    // on in that leaf.
    if (!top->leaf) {
        const auto i = static_cast<std::size_t>(path[level].index);
        Node inner = decode(*top);
        descendRight(path, top->child(static_cast<int>(i)));
        const std::size_t leafLevel = path.size() - 1;
        const PagePtr leaf = fetch(path[leafLevel].page, leafLevel);
        if (leaf->n == 0)
            damaged("empty page");
        node = decode(*leaf);
        inner.items[i].recno = node.items.back().recno;
        inner.items[i].key = std::move(node.items.back().key);
        node.items.pop_back();
        // Written before the leaf loses the key, so a cut in between leaves that key twice and not
        // missing.
        writeNode(path[level].page, inner);
        level = leafLevel;
    } else {
        node = decode(*top);
        node.items.erase(node.items.begin() + path[level].index);
    }
    std::uint32_t nodeOff = path[level].page;
    bool written = false;
    // The root may hold fewer keys than m_half; other pages borrow from a neighbour or merge with
    // one.
    while (level > 0 && static_cast<int>(node.items.size()) < m_half) {
        const std::size_t pl = level - 1;
        const std::uint32_t parentOff = path[pl].page;
        Node parent = decode(*fetch(parentOff, pl));
        const auto j = static_cast<std::size_t>(path[pl].index);
        if (j > parent.items.size())
            damaged("path");
        if (j > 0) {
            const std::uint32_t leftOff = parent.child(j - 1);
            Node left = decode(*fetch(leftOff, level));
            // The left neighbour can spare a key: its last key becomes the separator, and the old
            // separator moves to the front of this node. The page that gives is written last, so a
            // cut duplicates a key and loses none.
            if (static_cast<int>(left.items.size()) > m_half) {
                Item& sep = parent.items[j - 1];
                node.items.insert(node.items.begin(), Item{left.right, sep.recno, sep.key});
                Item& up = left.items.back();
                sep.recno = up.recno;
                sep.key = std::move(up.key);
                left.right = up.child;
                left.items.pop_back();
                writeNode(nodeOff, node);
                writeNode(parentOff, parent);
                writeNode(leftOff, left);
                written = true;
                break;
            }
        }
        if (j < parent.items.size()) {
            const std::uint32_t rightOff = parent.child(j + 1);
            Node right = decode(*fetch(rightOff, level));
            Item& sep = parent.items[j];
            // The same exchange with the right neighbour, whose first key goes up and whose first
            // child moves over.
            if (static_cast<int>(right.items.size()) > m_half) {
                node.items.push_back(Item{node.right, sep.recno, sep.key});
                node.right = right.items.front().child;
                sep.recno = right.items.front().recno;
                sep.key = std::move(right.items.front().key);
                right.items.erase(right.items.begin());
                writeNode(nodeOff, node);
                writeNode(parentOff, parent);
                writeNode(rightOff, right);
                written = true;
                break;
            }
            // Merging brings the separator down between the two pages. This node has at most
            // m_half - 1 keys and the neighbour at most m_half, so the sum is at most 2 * m_half,
            // which fits in a page.
            node.items.push_back(Item{node.right, sep.recno, sep.key});
            for (Item& it : right.items)
                node.items.push_back(std::move(it));
            node.right = right.right;
            parent.items.erase(parent.items.begin() + static_cast<long>(j));
            // Erasing item j also dropped the pointer to this node, so position j now names the
            // right page, which is about to be freed.
            parent.setChild(j, nodeOff);
            writeNode(nodeOff, node);
            freePage(rightOff);
        } else if (j > 0) {
            const std::uint32_t leftOff = parent.child(j - 1);
            Node left = decode(*fetch(leftOff, level));
            Item& sep = parent.items[j - 1];
            left.items.push_back(Item{left.right, sep.recno, sep.key});
            for (Item& it : node.items)
                left.items.push_back(std::move(it));
            left.right = node.right;
            parent.items.erase(parent.items.begin() + static_cast<long>(j) - 1);
            // Likewise position j - 1 names this node after the erase and must name the left page
            // that took over its keys.
            parent.setChild(j - 1, leftOff);
            writeNode(leftOff, left);
            freePage(nodeOff);
        } else {
            // The parent has no keys and so no neighbour to offer; the small page is kept as it
            // is.
            writeNode(nodeOff, node);
            written = true;
            break;
        }
        // The parent lost a key and may now be too small itself, so the loop goes on with it. It
        // has not been written yet: that happens in a later pass or after the loop.
        node = std::move(parent);
        nodeOff = parentOff;
        level = pl;
    }
    if (!written) {
        // A root without keys but with one child hands its role to that child, and the tree loses
        // a level. An empty leaf stays as the root of an empty index.
        if (level == 0 && node.items.empty() && node.right != 0) {
            m_root = node.right;
            freePage(nodeOff);
            m_height = 0;
        } else {
            writeNode(nodeOff, node);
        }
    }
    finishWrite();
    return true;
}

void NtxIndex::insert(std::string_view key, RecNo recno) {
    Guard g(*this, true);
    try {
        insertLocked(key, recno);
    } catch (...) {
        // After a failure the end of the file is looked up again, because pages handed out may not
        // have been written. The pages meant for freeing are forgotten, since the tree may still
        // point at them.
        m_fileEnd = 0;
        m_freed.clear();
        throw;
    }
}

bool NtxIndex::remove(std::string_view key, RecNo recno) {
    Guard g(*this, true);
    try {
        return removeLocked(key, recno);
    } catch (...) {
        m_fileEnd = 0;
        m_freed.clear();
        throw;
    }
}

// The new key goes in before the old one comes out: cut short, the record is still found.
void NtxIndex::underWriteLock(const std::function<void()>& work) {
    // Calls to insert and remove made by `work` nest in this Guard, so one exclusive lock covers
    // them together.
    Guard g(*this, true);
    work();
}

// Takes the exclusive lock and gives it back at once, so it returns after holders of the lock have
// let go. It does nothing for a file not opened shared.
void NtxIndex::awaitWriteLock() {
    const Guard g(*this, true);
}

void NtxIndex::markChange(RecNo recno, bool appended) {
    m_mark.set(appended ? UpdateMark::State::Appended : UpdateMark::State::Changing, recno);
}

void NtxIndex::clearMark() {
    m_mark.clear();
}

void NtxIndex::flushToDisk() {
    if (m_written) {
        m_file.sync();
        // Cleared only after the sync succeeded, so a call after a failure tries again.
        m_written = false;
    }
}

namespace {

// Writes the pages of a new tree one after another, children before their parent.
class TreeWriter {
  public:
    // `keys` and `order` are borrowed and must outlive the writer.
    TreeWriter(OsFile& file, int keySize, int maxKeys, const unsigned char* keys, const std::uint32_t* order)
        : m_file(file),
          m_keySize(keySize),
          m_itemSize(keySize + 8),
          m_maxKeys(maxKeys),
          m_keys(keys),
          m_order(order) {
        // Keys arrive as weights and are turned back into bytes for the page, which needs a weight
        // table that gives each byte its own value.
        const std::uint8_t* w = keyWeights();
        for (int b = 0; b < 256; ++b)
            m_inverse[w[b]] = static_cast<unsigned char>(b);
        m_buf.reserve(kBufPages * kPageSize);
    }

    std::uint32_t build(std::uint64_t count) {
        // cap[h] is the most keys a tree of height h can hold: 0, 2, 8, 26 for 2 keys per page.
        // The lowest height that fits is used, and no keys at all give a single empty leaf.
        std::vector<std::uint64_t> cap{0, static_cast<std::uint64_t>(m_maxKeys)};
        const auto mk = static_cast<std::uint64_t>(m_maxKeys);
        while (cap.back() < count)
            cap.push_back(mk + (mk + 1) * cap.back());
        m_cap = std::move(cap);
        const std::uint32_t root = emit(0, count, m_cap.size() - 1);
        flush();
        return root;
    }

  private:
    static constexpr std::size_t kBufPages = 256;

    // Writes the sorted keys from lo up to hi as a subtree of exactly this height and returns its
    // page. The fixed height keeps all leaves at one depth, as checkDepth demands.
    std::uint32_t emit(std::uint64_t lo, std::uint64_t hi, std::size_t height) {
        const std::uint64_t n = hi - lo;
        std::vector<std::uint64_t> keysAt;
        std::vector<std::uint32_t> children;
        if (height <= 1) {
            for (std::uint64_t i = lo; i < hi; ++i)
                keysAt.push_back(i);
        } else {
            const std::uint64_t c = m_cap[height - 1];
            // The fewest separators k for which the other keys fit in k + 1 children. With 2 keys
            // per page, 10 keys at height 3 and c = 8, k is 10 / 9 = 1, and the other 9 keys are
            // shared out as 5 and 4.
            std::uint64_t k = n > c ? (n - c + c) / (c + 1) : 0;
            k = std::max<std::uint64_t>(k, 1);
            const std::uint64_t base = (n - k) / (k + 1);
            const std::uint64_t rem = (n - k) % (k + 1);
            std::uint64_t pos = lo;
            for (std::uint64_t j = 0; j <= k; ++j) {
                const std::uint64_t cnt = base + (j < rem ? 1 : 0);
                children.push_back(emit(pos, pos + cnt, height - 1));
                pos += cnt;
                // The key right after each child but the last becomes a separator and is left out
                // of the next child.
                if (j < k)
                    keysAt.push_back(pos++);
            }
        }
        return writePage(keysAt, children);
    }

    std::uint32_t writePage(const std::vector<std::uint64_t>& at,
                            const std::vector<std::uint32_t>& children) {
        m_buf.resize(m_buf.size() + kPageSize, 0);
        unsigned char* raw = m_buf.data() + m_buf.size() - kPageSize;
        const int n = static_cast<int>(at.size());
        const int base = firstItem(m_maxKeys);
        put16(raw, static_cast<std::uint32_t>(n));
        writeSlots(raw, m_maxKeys, m_itemSize);
        for (int i = 0; i <= n; ++i) {
            unsigned char* p = raw + base + std::ptrdiff_t{i} * m_itemSize;
            put32(p, children.empty() ? 0 : children[static_cast<std::size_t>(i)]);
            if (i == n)
                break;
            // `order` turns the place in key order into a record index counted from 0, while
            // record numbers count from 1.
            const std::uint32_t idx = m_order[at[static_cast<std::size_t>(i)]];
            put32(p + 4, idx + 1);
            const unsigned char* k = m_keys + std::uint64_t{idx} * static_cast<std::uint64_t>(m_keySize);
            for (int b = 0; b < m_keySize; ++b)
                p[8 + b] = m_inverse[k[b]];
        }
        // The offset is the page's final place in the file, known before the buffer is written, so
        // the parent can store it.
        const std::uint64_t off = m_next;
        if (off > 0xFFFFF000ULL)
            throw StoreError(m_file.path(), "index file too large");
        m_next += kPageSize;
        if (m_buf.size() >= kBufPages * kPageSize)
            flush();
        return static_cast<std::uint32_t>(off);
    }

    void flush() {
        if (m_buf.empty())
            return;
        m_file.write(m_written, m_buf.data(), m_buf.size());
        m_written += m_buf.size();
        m_buf.clear();
    }

    OsFile& m_file;
    int m_keySize;
    int m_itemSize;
    int m_maxKeys;
    const unsigned char* m_keys;
    const std::uint32_t* m_order;
    unsigned char m_inverse[256] = {};
    std::vector<std::uint64_t> m_cap;
    std::vector<unsigned char> m_buf;
    // Both start behind the header page, which is written once the root is known. m_next runs
    // ahead of m_written by what is in the buffer.
    std::uint64_t m_next = kPageSize;
    std::uint64_t m_written = kPageSize;
};

}  // namespace

void NtxIndex::build(const std::string& path, DbfTable& table, const std::string& expression, bool durable) {
    const KeyExpression expr(expression, table.fields(), table.offsets(), path);
    // At 255 bytes at most, the expression leaves room for a zero byte in the 256 bytes that open
    // scans.
    if (expression.size() > 255)
        throw StoreError(path, "key expression too long");
    const int ks = expr.width();
    const auto uks = static_cast<std::size_t>(ks);
    const int maxKeys = maxKeysFor(ks);
    const RecNo count = table.count();

    // Keys in weight form, so that plain byte comparison gives the key order.
    std::vector<unsigned char> keys(std::size_t{count} * uks);
    const std::size_t rl = table.recordLength();
    // Reads about 1 MiB at a time and at least one record: a record length of 200 gives 5242
    // records.
    const std::size_t chunk = std::max<std::size_t>(1, (std::size_t{1} << 20) / rl);
    std::vector<char> buf(chunk * rl);
    const std::uint8_t* w = keyWeights();
    for (RecNo r = 1; r <= count;) {
        const std::size_t m = std::min<std::size_t>(chunk, count - r + 1);
        table.file().readExact(table.headerLength() + std::uint64_t{r - 1} * rl, buf.data(), m * rl);
        for (std::size_t k = 0; k < m; ++k) {
            unsigned char* out = &keys[(r - 1 + k) * uks];
            expr.evaluate(buf.data() + k * rl, reinterpret_cast<char*>(out));
            for (std::size_t b = 0; b < uks; ++b)
                out[b] = w[out[b]];
        }
        r += static_cast<RecNo>(m);
    }

    // Holds the first 8 weight bytes as a number, high byte first, so that comparing numbers gives
    // byte order without touching the key. Shorter keys are filled with zeros: bytes 01 02 become
    // 0x0102000000000000.
    struct SortItem {
        std::uint64_t prefix;
        std::uint32_t idx;
    };
    std::vector<SortItem> items(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint64_t p = 0;
        const unsigned char* k = &keys[std::size_t{i} * uks];
        for (std::size_t b = 0; b < 8; ++b)
            p = (p << 8) | (b < uks ? k[b] : 0);
        items[i] = {p, i};
    }
    const unsigned char* kp = keys.data();
    std::sort(items.begin(), items.end(), [kp, uks](const SortItem& a, const SortItem& b) {
        if (a.prefix != b.prefix)
            return a.prefix < b.prefix;
        if (uks > 8) {
            const int c =
                std::memcmp(kp + std::size_t{a.idx} * uks + 8, kp + std::size_t{b.idx} * uks + 8, uks - 8);
            if (c != 0)
                return c < 0;
        }
        // Equal keys are put in record order, the order in which lowerBound searches them with a
        // record number.
        return a.idx < b.idx;
    });
    std::vector<std::uint32_t> order(count);
    for (std::uint32_t i = 0; i < count; ++i)
        order[i] = items[i].idx;
    // Gives the memory back before the file is written; clear() alone would keep it.
    std::vector<SortItem>().swap(items);

    replaceIndexFile(path, [&](OsFile& out) {
        TreeWriter writer(out, ks, maxKeys, keys.data(), order.data());
        const std::uint32_t root = writer.build(count);
        unsigned char h[kPageSize];
        ntx::writeHeader(h, root, ks, maxKeys, expression);
        // The header comes last because the root offset is known only once the tree is written.
        out.write(0, h, kPageSize);
        // Runs inside the callback, so the data is synced before the new file takes the place of
        // the old one.
        if (durable)
            out.sync();
    });
}

}  // namespace store
