// What a writer that ended in the middle of an update leaves behind, repaired when the index is
// opened: the marks beside the index say which writers did not finish; their blank appended records
// are marked deleted, and the tree is compared with one built afresh from the table and, where they
// differ, replaced by it in the same file (other workstations may hold it open).
#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstring>
#include <string_view>

#include "store/dbf_table.h"
#include "store/key_order.h"
#include "store/ntx_index.h"
#include "store/ntx_page_format.h"

namespace store {

using namespace ntx;

namespace {

constexpr std::uint64_t kLockBase = 1000000000ULL;        // table: append lock; record n at kLockBase + n
constexpr std::uint64_t kFileLockLength = 1000000000ULL;  // the file lock, from kLockBase + 1

using KeyItem = std::pair<std::string, RecNo>;

bool before(const KeyItem& a, const KeyItem& b) {
    const int c = compareKeys(a.first.data(), b.first.data(), a.first.size());
    return c != 0 ? c < 0 : a.second < b.second;
}

// What follows "<index>." in the name of a file a repair writes: "<pid>.rebuilt", its new tree,
// or "<pid>.rebuilt.<pid>.<n>.tmp", the file that tree is written into.
bool rebuiltName(std::string_view rest) {
    const auto number = [&rest] {
        std::size_t n = 0;
        while (n < rest.size() && std::isdigit(static_cast<unsigned char>(rest[n])))
            ++n;
        rest.remove_prefix(n);
        return n > 0;
    };
    const auto word = [&rest](std::string_view w) {
        if (!rest.starts_with(w))
            return false;
        rest.remove_prefix(w.size());
        return true;
    };
    if (!number() || !word(".rebuilt"))
        return false;
    return rest.empty() || (word(".") && number() && word(".") && number() && word(".tmp") && rest.empty());
}

std::string readAll(const std::string& path) {
    OsFile f;
    f.open(path);
    std::string bytes(f.size(), '\0');
    f.readExact(0, bytes.data(), bytes.size());
    return bytes;
}

}  // namespace

void NtxIndex::repairIfInterrupted(DbfTable& table) {
    m_mark.open(m_file.path());
    if (::access(UpdateMark::pathFor(m_file.path()).c_str(), F_OK) != 0)
        return;
    if (m_mark.survey().left.empty())
        return;  // the usual case: no lock needed
    // The repair writes the table through a descriptor of its own: its locks are not the work area's.
    OsFile own;
    own.open(table.path());
    if (!table.shared()) {
        repairNow(table, own);
        return;
    }
    // The append lock keeps the table's length still. It is taken before the index lock, and no
    // writer waits for it while holding an index lock.
    OsFile& tf = table.file();
    tf.lockRange(kLockBase, 1, OsFile::Lock::Exclusive, true);
    try {
        // A writer of any program holds its record's lock (or the file lock) from before it writes
        // the record until its keys are in: while one does, the table and the tree differ rightly,
        // and the next opener repairs. The file lock conflicts with every one of them.
        if (own.lockRange(kLockBase + 1, kFileLockLength, OsFile::Lock::Exclusive, false))
            underWriteLock([&] { repairNow(table, own); });
        own.close();
    } catch (...) {
        tf.unlockRange(kLockBase, 1);
        throw;
    }
    tf.unlockRange(kLockBase, 1);
}

// Runs under the locks (or on files held exclusively); `own` writes the table. The marks are
// cleared only once the tree has been checked, and replaced where it differed.
void NtxIndex::repairNow(DbfTable& table, OsFile& own) {
    const UpdateMark::Survey survey = m_mark.survey();
    // While another writer of this program is half-way through a change, the next opener repairs.
    if (survey.left.empty() || survey.othersWriting)
        return;
    removeLeftRebuilds();
    table.refreshCount();
    markAbandonedAppends(table, survey, own);
    const std::string fresh = m_file.path() + "." + std::to_string(::getpid()) + ".rebuilt";
    build(fresh, table, m_expr->text(), false);
    std::string bytes;
    try {
        bytes = readAll(fresh);
    } catch (...) {
        ::unlink(fresh.c_str());
        throw;
    }
    ::unlink(fresh.c_str());
    if (!matchesTable(bytes))
        install(bytes);
    m_mark.clearLeft(survey);
}

// What repairs cut short left beside the index. Every repair runs under the index's write lock or
// with the index held exclusively, so no other one is writing such a file now.
void NtxIndex::removeLeftRebuilds() {
    const std::string& path = m_file.path();
    const std::size_t slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    const std::string prefix = path.substr(folder.size()) + ".";
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (dir == nullptr)
        return;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name.starts_with(prefix) && rebuiltName(name.substr(prefix.size())))
            ::unlink((folder + std::string(name)).c_str());
    }
    ::closedir(dir);
}

// A record appended blank whose writer ended before its keys went in: nobody saved it.
void NtxIndex::markAbandonedAppends(DbfTable& table, const UpdateMark::Survey& survey, OsFile& own) {
    const std::uint32_t rl = table.recordLength();
    for (const UpdateMark::Left& left : survey.left) {
        if (left.state != UpdateMark::State::Appended || left.recno == 0 || left.recno > table.count())
            continue;
        std::string rec(rl, ' ');
        table.read(left.recno, rec.data());
        if (rec.find_first_not_of(' ') != std::string::npos)
            continue;
        try {
            Cursor c;
            if (locate(c, m_expr->evaluate(rec.data()), left.recno))
                continue;
        } catch (const StoreError&) {
            // a damaged tree holds nothing for certain
        }
        const char flag = '*';
        own.write(table.headerLength() + std::uint64_t{left.recno - 1} * rl, &flag, 1);
        // A header count that had not reached it does now, so that readers that trust the header
        // see the same records.
        unsigned char stored[4];
        own.readExact(4, stored, sizeof stored);
        if (le32(stored) < left.recno)
            table.writeHeaderStamp(true);
    }
}

// The tree holds exactly the items of the fresh one, in key order.
bool NtxIndex::matchesTable(const std::string& fresh) {
    const auto* f = reinterpret_cast<const unsigned char*>(fresh.data());
    const int keySize = le16(f + 14);
    if (keySize != m_keySize)
        return false;
    std::vector<KeyItem> want;
    for (std::uint64_t off = kPageSize; off + kPageSize <= fresh.size(); off += kPageSize) {
        const unsigned char* page = f + off;
        const int n = le16(page);
        for (int i = 0; i < n; ++i) {
            const unsigned char* item = page + le16(page + slotOffset(i));
            want.emplace_back(
                std::string(reinterpret_cast<const char*>(item + 8), static_cast<std::size_t>(keySize)),
                le32(item + 4));
        }
    }
    std::vector<KeyItem> have;
    try {
        Cursor c;
        for (bool ok = first(c); ok && have.size() <= want.size(); ok = next(c)) {
            if (!have.empty() && compareKeys(have.back().first.data(), c.key.data(), c.key.size()) > 0)
                return false;
            have.emplace_back(c.key, c.recno);
        }
    } catch (const StoreError&) {
        return false;
    }
    if (have.size() != want.size())
        return false;
    std::sort(want.begin(), want.end(), before);
    std::sort(have.begin(), have.end(), before);
    return have == want;
}

// Writes the fresh tree after the end of the file, points the header at it, then puts every page
// of the old tree on the free list. Cut short anywhere, the marks are still there and the next
// opener repairs again.
void NtxIndex::install(const std::string& fresh) {
    const auto* f = reinterpret_cast<const unsigned char*>(fresh.data());
    const std::uint64_t base = std::max<std::uint64_t>(
        (m_file.size() + kPageSize - 1) / kPageSize * kPageSize, 2 * std::uint64_t{kPageSize});
    if (base + fresh.size() > 0xFFFFF000ULL)
        throw StoreError(m_file.path(), "index file too large");
    const auto shift = static_cast<std::uint32_t>(base - kPageSize);
    std::vector<unsigned char> pages(f + kPageSize, f + fresh.size());
    for (std::size_t off = 0; off + kPageSize <= pages.size(); off += kPageSize) {
        unsigned char* page = &pages[off];
        const int n = le16(page);
        for (int i = 0; i <= n; ++i) {
            unsigned char* item = page + le16(page + slotOffset(i));
            if (const std::uint32_t child = le32(item))
                put32(item, child + shift);
        }
    }
    m_file.write(base, pages.data(), pages.size());

    unsigned char h[22];
    std::memcpy(h, f, sizeof h);
    m_root = le32(f + 4) + shift;
    m_free = 0;
    put16(h + 2, ++m_counter);
    put32(h + 4, m_root);
    put32(h + 8, m_free);
    m_file.write(2, h + 2, sizeof h - 2);
    m_headerRoot = m_root;
    m_itemSize = le16(f + 12);
    m_maxKeys = le16(f + 18);
    m_half = std::max(1, m_maxKeys / 2);

    std::vector<unsigned char> chain(base - kPageSize, 0);
    const int slots = firstItem(m_maxKeys);
    for (std::uint64_t off = kPageSize; off < base; off += kPageSize) {
        unsigned char* page = &chain[off - kPageSize];
        writeSlots(page, m_maxKeys, m_itemSize);
        put32(page + slots, off + kPageSize < base ? static_cast<std::uint32_t>(off + kPageSize) : 0);
    }
    m_file.write(kPageSize, chain.data(), chain.size());
    m_free = static_cast<std::uint32_t>(kPageSize);
    ++m_counter;
    writeHeader();
    m_knownSize = m_file.size();
    m_fileEnd = 0;
    dropCache();
    m_written = true;  // forced to disk with the next commit, as any update
}

}  // namespace store
