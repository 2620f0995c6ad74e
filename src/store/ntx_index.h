#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "store/key_expression.h"
#include "store/os_file.h"
#include "store/types.h"
#include "store/update_mark.h"

namespace store {

class DbfTable;

// One NTX index file: a B-tree of 1024-byte pages holding (key, record number) items, read through
// a bounded page cache. On a shared file every read runs under the index read lock after checking
// the header's change counter, and every update under the write lock.
class NtxIndex {
  public:
    struct Step {
        std::uint32_t page;
        int index;  // key index in the page, or for pages above the last one the child taken
    };
    // A position in key order. Valid while the tree it was taken from is unchanged; otherwise the
    // index finds it again from its key and record number.
    struct Cursor {
        std::vector<Step> path;
        std::string key;
        RecNo recno = 0;
        bool valid = false;
        std::uint64_t version = 0;
    };

    NtxIndex();
    ~NtxIndex();
    NtxIndex(const NtxIndex&) = delete;
    NtxIndex& operator=(const NtxIndex&) = delete;

    // False when another holder's open mode conflicts. When a writer ended in the middle of an
    // update, the index is checked against the table and written again from it first, unless a
    // workstation of any program may be mid-change (it holds a record or the file lock): then the
    // marks stay for a later opening.
    bool open(const std::string& path, OpenMode mode, DbfTable& table);
    void close();
    // Writes a new index of `table` on `expression` beside `path`, then puts it in place.
    static void build(const std::string& path, DbfTable& table, const std::string& expression, bool durable);

    const std::string& path() const { return m_file.path(); }
    const KeyExpression& expression() const { return *m_expr; }
    int keySize() const { return m_keySize; }

    bool first(Cursor& c);
    bool last(Cursor& c);
    bool next(Cursor& c) { return step(c, true); }
    bool prev(Cursor& c) { return step(c, false); }
    // First item whose key, cut to the length of `prefix`, is not below it.
    bool seek(Cursor& c, std::string_view prefix);
    // The item (key, recno); when it is not there, the cursor lands on the next item and gives false.
    bool locate(Cursor& c, std::string_view key, RecNo recno);
    bool fresh(const Cursor& c) const { return c.valid && c.version == m_version; }
    // Record number of the item `ahead` places after the cursor in its page, 0 when not at hand.
    RecNo peek(const Cursor& c, int ahead) const;

    double position(Cursor& c);
    bool goPosition(Cursor& c, double position);

    // Shared: re-reads the header, dropping cached pages when another writer changed the file.
    void sync();
    void insert(std::string_view key, RecNo recno);
    bool remove(std::string_view key, RecNo recno);
    void flushToDisk();

    // Waits until no other program writes the index (its write lock taken and let go again).
    void awaitWriteLock();
    // Marks, in the file beside the index, that the keys of `recno` are about to change (appended:
    // a blank record whose keys come at the next write), until clearMark.
    void markChange(RecNo recno, bool appended);
    void clearMark();

  private:
    struct Page;
    struct Node;
    struct Item;
    class Guard;
    struct TreeChanged {};
    using PagePtr = const Page*;  // valid until the next page is fetched into its cache slot

    PagePtr fetch(std::uint32_t offset, std::size_t depth);
    PagePtr load(std::uint32_t offset, std::size_t depth);
    void checkDepth(const Page& p, std::size_t depth);
    bool readHeader();
    void readAt(std::uint64_t offset, void* buf, std::size_t len);
    bool counterMoved();
    void dropCache();
    bool normalizeForward(std::vector<Step>& path);
    bool normalizeBackward(std::vector<Step>& path);
    void descendLeft(std::vector<Step>& path, std::uint32_t from);
    void descendRight(std::vector<Step>& path, std::uint32_t from);
    void lowerBound(std::vector<Step>& path, std::string_view key, RecNo recno, bool withRecno);
    bool relocate(Cursor& c);
    bool findItem(std::vector<Step>& path, std::string_view key, RecNo recno);
    bool stepImpl(Cursor& c, bool forward);
    bool step(Cursor& c, bool forward);
    void setFromTop(Cursor& c);
    bool removeLocked(std::string_view key, RecNo recno);
    void insertLocked(std::string_view key, RecNo recno);

    Node decode(const Page& p) const;
    void writeNode(std::uint32_t offset, const Node& n);
    void writeRaw(std::uint32_t offset, const unsigned char* raw);
    bool insertInLeaf(const Step& at, std::size_t depth, std::string_view key, RecNo recno);
    std::uint32_t allocPage();
    void freePage(std::uint32_t offset);
    void writeHeader();
    void finishWrite();
    [[noreturn]] void damaged(const std::string& what) const;
    void pickLockRange(bool write);  // the range of the next index lock, by the lock layout
    void underWriteLock(const std::function<void()>& work);
    void repairIfInterrupted(DbfTable& table);
    void repairNow(DbfTable& table, OsFile& own);
    void removeLeftRebuilds();
    void markAbandonedAppends(DbfTable& table, const UpdateMark::Survey& survey, OsFile& own);
    bool matchesTable(const std::string& fresh);
    void install(const std::string& fresh);

    OsFile m_file;
    UpdateMark m_mark;
    bool m_shared = false;
    int m_lockLayout = 1;
    std::uint64_t m_lockStart = 0;  // the range the index lock holds
    std::uint64_t m_lockLength = 0;
    std::unique_ptr<KeyExpression> m_expr;
    int m_keySize = 0;
    int m_itemSize = 0;
    int m_maxKeys = 0;
    int m_half = 0;
    std::uint16_t m_counter = 0;
    std::uint32_t m_root = 0;
    std::uint32_t m_free = 0;
    std::uint32_t m_headerRoot = 0;      // the root as the file's header names it
    std::vector<std::uint32_t> m_freed;  // pages the update under way takes out of the tree
    std::uint64_t m_fileEnd = 0;         // 0 when unknown
    std::uint64_t m_knownSize = 0;       // bytes known to exist; reads through the mapping stay below
    std::size_t m_height = 0;            // 0 when unknown
    int m_lockDepth = 0;
    bool m_written = false;
    std::uint64_t m_version = 1;
    std::uint64_t m_epoch = 1;
    void prefetch(const Page& parent, int from, int to, std::size_t depth);
    Page& slotFor(std::uint32_t offset);
    struct CacheSlot {
        std::unique_ptr<Page> page;
        std::uint64_t epoch = 0;
    };
    std::vector<CacheSlot> m_cache;
};

}  // namespace store
