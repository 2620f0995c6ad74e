/*
 * Holds one table record in a buffer, walks it along record or index order, and writes edits back
 * late. The put calls and markDeleted() change only the buffer and set a pending flag; moves,
 * locks, unlock, commit and close begin by flushing it to the table and its indexes. In a shared
 * table a record has to be locked before it is edited. The index cursor is only a hint: many steps
 * just invalidate it, and it is found again from the record's key when a move needs it. Locks are
 * byte ranges at high offsets of the table file.
 */
#include "store/work_area.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

#include "store/dbf_pack.h"
#include "store/dbf_table.h"
#include "store/key_expression.h"
#include "store/key_order.h"
#include "store/ntx_build.h"
#include "store/ntx_index.h"
#include "store/table_search.h"

namespace store {

namespace {

constexpr std::uint64_t kLockBase = 1000000000ULL;  // append/header lock; record n at kLockBase + n
// Together with kLockBase + 1 as its start, the file lock spans bytes 1000000001 to 2000000000:
// the bytes of records 1 to 1000000000, but not the append byte at kLockBase itself.
constexpr std::uint64_t kFileLockLength = 1000000000ULL;

struct NameKey {
    std::uint64_t lo = 0, hi = 0;
    bool operator==(const NameKey&) const = default;
};

// Field names fit in 11 bytes: packed in capitals into two words for a quick lookup.
bool packName(std::string_view name, NameKey& key) {
    if (name.empty() || name.size() > 11)
        return false;
    // The zero fill pads short names, so "AB" and "ABC" give different keys and no stale bytes
    // take part in the comparison.
    unsigned char b[16] = {};
    for (std::size_t i = 0; i < name.size(); ++i) {
        const auto c = static_cast<unsigned char>(name[i]);
        // Folds ASCII letters only: 'a' (97) becomes 'A' (65). Any other byte is compared as it
        // stands.
        b[i] = (c >= 'a' && c <= 'z') ? static_cast<unsigned char>(c - 32) : c;
    }
    std::memcpy(&key.lo, b, 8);
    std::memcpy(&key.hi, b + 8, 8);
    return true;
}

}  // namespace

// The state behind a work area. At end of table recno is the record count plus one and rec is all
// blanks; otherwise rec holds the bytes of record recno, with edits not yet written when dirty is
// set.
struct WorkArea::Impl {
    DbfTable table;
    std::string alias;
    std::vector<std::unique_ptr<NtxIndex>> indexes;
    // 0 means record order; n means indexes[n - 1]. It has to go back to 0 whenever the list is
    // emptied for good, since active() does not check the range.
    int order = 0;
    NtxIndex::Cursor cursor;
    RecNo recno = 0;
    bool eof = true;
    bool bof = true;
    // The whole record as stored. Byte 0 is the deletion flag, and the fields follow at the
    // table's offsets.
    std::string rec;
    bool dirty = false;
    // The record is already in the file, put there by append(), but its keys are in no index yet.
    // flush() therefore has work to do even when no field was set.
    bool appended = false;
    // Something was written since the open, so close() has to stamp the header.
    bool wrote = false;
    // Keys of the record before its first edit, one for each index in the same order;
    // writeChange() uses them to find the entries to take out.
    std::vector<std::string> oldKeys;
    std::vector<RecNo> recordLocks;
    bool fileLock = false;
    // Parallel to the table's field list: the position of a match here is the field number.
    std::vector<NameKey> names;
    std::string emptyText;

    bool shared() const { return table.shared(); }
    NtxIndex* active() { return order > 0 ? indexes[static_cast<std::size_t>(order - 1)].get() : nullptr; }
    bool hidden() const { return deletedHidden() && !rec.empty() && deletedFlag(rec[0]); }

    [[noreturn]] void fail(const std::string& cause) const { throw StoreError(table.path(), cause); }
    void requireOpen() const {
        if (!table.isOpen())
            throw StoreError(alias, "no table is open in the work area");
    }

    // Leaves bof and the cursor alone. A caller that did not arrive through the cursor has to
    // invalidate it or rely on placeCursor() noticing the different record number.
    void load(RecNo r) {
        rec.resize(table.recordLength());
        table.read(r, rec.data());
        recno = r;
        eof = false;
    }

    // With 10 records this gives recno 11. The blank buffer lets the getters work at end of table:
    // getC() gives blanks and getD() an empty string.
    void setEof() {
        recno = table.count() + 1;
        eof = true;
        rec.assign(table.recordLength(), ' ');
        cursor.valid = false;
    }

    // The record the cursor stands on; another workstation may have appended it just now.
    void loadFromCursor() {
        if (NtxIndex* ix = active())
            table.prefetch(ix->peek(cursor, 6));  // a walk reads it next
        RecNo r = cursor.recno;
        if (r > table.count())
            table.refreshCount();
        // The count has just been refreshed if it was too low, so a number still beyond it belongs
        // to no record. The error names the index file, not the table.
        if (r == 0 || r > table.count())
            throw StoreError(active()->path(), "damaged index (record number out of range)");
        load(r);
    }

    // Moves the cursor over hidden records; false at the end.
    bool passHidden(NtxIndex& ix, bool ok, bool forward) {
        // The caller passes in whether its own first, last or seek call found an item. On true the
        // buffer already holds the visible record; on false it may still hold a hidden one, so
        // callers go on to setEof() or goBottom().
        while (ok) {
            loadFromCursor();
            if (!hidden())
                return true;
            ok = forward ? ix.next(cursor) : ix.prev(cursor);
        }
        return false;
    }

    // Puts the cursor on the index item of the current record. A cursor that is still fresh and on
    // this record is kept; otherwise the key is worked out from the buffer and looked up. False
    // means the index has no such item.
    bool placeCursor() {
        NtxIndex& ix = *active();
        if (ix.fresh(cursor) && cursor.recno == recno)
            return true;
        std::string key = ix.expression().evaluate(rec.data());
        return ix.locate(cursor, key, recno);
    }

    int field(std::string_view name) const {
        NameKey k;
        if (!packName(name, k))
            return -1;
        for (std::size_t i = 0; i < names.size(); ++i)
            if (names[i] == k)
                return static_cast<int>(i);
        return -1;
    }

    int requireField(std::string_view name) const {
        requireOpen();
        const int i = field(name);
        if (i < 0)
            fail("no field named " + std::string(name));
        return i;
    }

    char* fieldPtr(int i) { return rec.data() + table.offsets()[static_cast<std::size_t>(i)]; }
    const char* fieldPtr(int i) const { return rec.data() + table.offsets()[static_cast<std::size_t>(i)]; }
    const FieldDef& def(int i) const { return table.fields()[static_cast<std::size_t>(i)]; }

    // Exclusive use and the file lock both count as holding the lock of whichever record is
    // current.
    bool holdsLock() const {
        if (!shared() || fileLock)
            return true;
        return std::find(recordLocks.begin(), recordLocks.end(), recno) != recordLocks.end();
    }

    void beginChange() {
        requireOpen();
        if (eof)
            fail("no current record to write");
        if (!holdsLock())
            fail("record " + std::to_string(recno) + " written without its lock");
        // The old keys are taken once, before the buffer first changes. Taken again at a second
        // put, they would come from the half-edited record, and writeChange() would look for
        // entries that were never in the index. An appended record has no old entries to remove.
        if (!dirty && !appended) {
            oldKeys.resize(indexes.size());
            for (std::size_t i = 0; i < indexes.size(); ++i)
                oldKeys[i] = indexes[i]->expression().evaluate(rec.data());
        }
        dirty = true;
    }

    void flush() {
        if (!dirty && !appended)
            return;
        try {
            writeChange();
        } catch (...) {
            // Not tried again at the close: the next opener repairs what was half done.
            dirty = false;
            appended = false;
            throw;
        }
    }

    // Writes the record and its keys so that a write cut short never leaves the record out of an
    // index: a new key goes in before the record changes, the old one comes out after. The marks
    // beside the indexes cover the writes in between, so the next opener can repair.
    void writeChange() {
        // Checked before this call writes anything, so a failure here adds no half-done work.
        if (shared())
            table.requireInPlace();
        std::vector<std::string> keys(indexes.size());
        // All keys are worked out before the first write, so an expression that throws leaves the
        // files untouched by this change.
        for (std::size_t i = 0; i < indexes.size(); ++i)
            keys[i] = indexes[i]->expression().evaluate(rec.data());
        if (appended) {
            table.write(recno, rec.data());  // marked at the append
            for (std::size_t i = 0; i < indexes.size(); ++i)
                indexes[i]->insert(keys[i], recno);
        } else {
            // An index whose key stays the same is left alone. Changing a name from SMITH to SMYTH
            // marks, inserts and removes in an index on the name, but does nothing in one on the
            // customer number.
            for (std::size_t i = 0; i < indexes.size(); ++i)
                if (keys[i] != oldKeys[i])
                    indexes[i]->markChange(recno, false);
            for (std::size_t i = 0; i < indexes.size(); ++i)
                if (keys[i] != oldKeys[i])
                    indexes[i]->insert(keys[i], recno);
            table.write(recno, rec.data());
            for (std::size_t i = 0; i < indexes.size(); ++i)
                if (keys[i] != oldKeys[i])
                    indexes[i]->remove(oldKeys[i], recno);
        }
        // Reached only when each write above succeeded; an exception skips it and leaves the marks
        // standing for the repair.
        for (auto& ix : indexes)
            ix->clearMark();
        // The cursor follows the record to its new key, so a skip after an edit goes on from the
        // new place in the order, not the old one.
        if (order > 0) {
            cursor.key = keys[static_cast<std::size_t>(order - 1)];
            cursor.recno = recno;
            cursor.valid = true;
            cursor.version = 0;  // found again from the key
        }
        dirty = false;
        appended = false;
        wrote = true;
    }

    // Gives up the area's record locks except that of keep. If keep was not held, the list ends up
    // empty and no lock is taken here.
    void releaseRecordLocks(RecNo keep) {
        for (RecNo r : recordLocks)
            if (r != keep)
                table.file().unlockRange(kLockBase + r, 1);
        const bool kept = std::find(recordLocks.begin(), recordLocks.end(), keep) != recordLocks.end();
        recordLocks.clear();
        if (kept)
            recordLocks.push_back(keep);
    }

    // One unlock over the whole range is enough, because the record bytes and the file lock lie
    // within it.
    void unlockAll() {
        if (shared() && (fileLock || !recordLocks.empty()))
            table.file().unlockRange(kLockBase + 1, kFileLockLength);
        recordLocks.clear();
        fileLock = false;
    }

    // Does nothing at end of table or when the record is no longer within the file. The cursor is
    // dropped because the bytes just read may carry a different key.
    void reread() {
        if (!eof && recno <= table.refreshCount()) {
            load(recno);
            cursor.valid = false;
        }
    }

    // The flush has to come first, as the moves below overwrite the buffer. When the table is
    // empty or all its records are hidden, both eof and bof end up set.
    void goTop() {
        flush();
        table.refreshCount();
        bof = false;
        if (NtxIndex* ix = active()) {
            if (!passHidden(*ix, ix->first(cursor), true)) {
                setEof();
                bof = true;
            }
            return;
        }
        for (RecNo r = 1; r <= table.count(); ++r) {
            load(r);
            if (!hidden())
                return;
        }
        setEof();
        bof = true;
    }

    void goBottom() {
        flush();
        table.refreshCount();
        bof = false;
        if (NtxIndex* ix = active()) {
            if (!passHidden(*ix, ix->last(cursor), false)) {
                setEof();
                bof = true;
            }
            return;
        }
        for (RecNo r = table.count(); r >= 1; --r) {
            load(r);
            if (!hidden())
                return;
        }
        setEof();
        bof = true;
    }

    void skipRecordOrder(long n) {
        bof = false;
        if (n > 0) {
            for (long i = 0; i < n && !eof; ++i) {
                RecNo r = recno + 1;
                for (;;) {
                    // The file is asked for its size only once the known count is used up. A long
                    // walk stays cheap, yet still reaches records appended meanwhile.
                    if (r > table.count() && r > table.refreshCount()) {
                        setEof();
                        break;
                    }
                    load(r);
                    if (!hidden())
                        break;
                    ++r;
                }
            }
            return;
        }
        for (long i = 0; i < -n; ++i) {
            // From end of table the first step back lands on the last record: with 10 records,
            // skip(-1) goes from 11 to 10. Hidden records use up no step, so with 3 hidden, one
            // step back from 4 gives 2.
            RecNo r = eof ? table.refreshCount() : recno - 1;
            for (;;) {
                if (r < 1) {
                    // goTop() clears bof, so it is set again afterwards to tell the caller that
                    // the move ran off the front.
                    goTop();
                    bof = true;
                    return;
                }
                load(r);
                if (!hidden())
                    break;
                --r;
            }
        }
    }

    // Moves n visible items along the index. The first part finds a starting item, which may use
    // up one step; the loop then does the rest. Running off the end gives end of table, running
    // off the front the first visible record with bof set.
    void skipIndexOrder(NtxIndex& ix, long n) {
        bof = false;
        const bool forward = n > 0;
        long steps = forward ? n : -n;
        if (eof) {
            if (forward)
                return;
            table.refreshCount();
            if (!passHidden(ix, ix.last(cursor), false)) {
                setEof();
                bof = true;
                return;
            }
            // Landing on the last visible item was the first step back.
            --steps;
        } else if (!placeCursor()) {
            // The current record's key is not in the index (changed elsewhere): the next greater
            // item stands for the first step forward.
            if (forward) {
                if (!passHidden(ix, cursor.valid, true))
                    return setEof();
                // Example: the record's key B is missing between A and C, and the cursor stands on
                // C. Forward, C is the first step. Backward, no step is used up, since the loop's
                // prev() goes from C to A.
                --steps;
            } else if (!cursor.valid) {
                // No greater item exists, so the record would stand after the last one, and that
                // last item is the first step back.
                if (!passHidden(ix, ix.last(cursor), false))
                    return setEof();
                --steps;
            }
        }
        // When deleted records are shown, the items passed over need no look at the table:
        // skip(100) walks 100 index items but reads one record as current, at the end. The loaded
        // flag tells whether the buffer matches the cursor.
        const bool hide = deletedHidden();
        bool loaded = true;
        for (; steps > 0; --steps) {
            bool ok = forward ? ix.next(cursor) : ix.prev(cursor);
            loaded = false;
            while (ok && hide) {
                loadFromCursor();
                loaded = true;
                if (!hidden())
                    break;
                ok = forward ? ix.next(cursor) : ix.prev(cursor);
                loaded = false;
            }
            if (!ok) {
                if (forward)
                    return setEof();
                goTop();
                bof = true;
                return;
            }
        }
        if (!loaded)
            loadFromCursor();
    }

    void skip(long n) {
        requireOpen();
        flush();
        if (n == 0) {
            // skip(0) does not move but reads the record again, after writing any pending edit.
            reread();
            return;
        }
        if (NtxIndex* ix = active())
            skipIndexOrder(*ix, n);
        else
            skipRecordOrder(n);
    }

    // Paths and expressions are copied first, as clearing the list destroys the objects that hold
    // them. The files are built while closed and reopened in the same sequence, so the order
    // number still means the same index.
    void rebuildIndexes(const std::function<void()>& between = {}) {
        std::vector<std::pair<std::string, std::string>> defs;
        for (auto& ix : indexes)
            defs.emplace_back(ix->path(), ix->expression().text());
        const int keepOrder = order;
        indexes.clear();
        for (auto& [path, expr] : defs)
            buildIndexFile(path, table, expr, true, between);
        for (auto& [path, expr] : defs)
            openIndex(path);
        order = keepOrder;
    }

    // Adds to the end of the list, so the nth index opened becomes order n. A failed open leaves
    // the list unchanged.
    void openIndex(const std::string& path) {
        auto ix = std::make_unique<NtxIndex>();
        if (!ix->open(path, table.mode(), table))
            throw StoreError(path, "the file is in use");
        indexes.push_back(std::move(ix));
    }

    void closeIndexes() {
        indexes.clear();
        order = 0;
        cursor = NtxIndex::Cursor{};
    }
};

WorkArea::WorkArea() : m_impl(std::make_unique<Impl>()) {}

// A destructor must not throw, so an error in the last write is lost here. Call close() first to
// hear of it.
WorkArea::~WorkArea() {
    try {
        close();
    } catch (...) {
    }
}

bool WorkArea::open(const std::string& path, OpenMode mode, const std::string& alias) {
    close();
    Impl& d = *m_impl;
    if (!d.table.open(path, mode))
        return false;
    if (alias.empty()) {
        // Without a slash, find_last_of gives npos, and adding 1 wraps to 0, which takes the whole
        // path. The alias ends at the first dot: /data/cust.old.dbf gives cust.
        std::string base = path.substr(path.find_last_of('/') + 1);
        d.alias = base.substr(0, base.find('.'));
    } else {
        d.alias = alias;
    }
    d.names.clear();
    for (const FieldDef& f : d.table.fields()) {
        NameKey k{};
        packName(f.name, k);
        d.names.push_back(k);
    }
    d.wrote = false;
    try {
        // A new area starts on its first visible record. If that cannot be read, the table is
        // closed again, so a failed open does not leave it open.
        d.goTop();
    } catch (...) {
        d.table.close();
        throw;
    }
    return true;
}

bool WorkArea::isOpen() const {
    return m_impl->table.isOpen();
}

void WorkArea::close() {
    Impl& d = *m_impl;
    if (!d.table.isOpen())
        return;
    try {
        // Flushing comes first because it may set wrote, which decides whether the header is
        // stamped.
        d.flush();
        if (d.wrote) {
            if (d.shared()) {
                // Waits for the same lock that append() takes, so the stamp cannot fall in the
                // middle of another program's append.
                d.table.file().lockRange(kLockBase, 1, OsFile::Lock::Exclusive, true);
                d.table.writeHeaderStamp(false);
                d.table.file().unlockRange(kLockBase, 1);
            } else {
                d.table.writeHeaderStamp(true);
            }
        }
    } catch (...) {
        d.closeIndexes();
        d.table.close();
        d.dirty = d.appended = false;
        throw;
    }
    d.closeIndexes();
    d.table.close();
    d.recordLocks.clear();
    d.fileLock = false;
    d.dirty = d.appended = false;
    d.eof = d.bof = true;
    d.recno = 0;
    d.rec.clear();
}

const std::string& WorkArea::alias() const {
    return m_impl->alias;
}
const std::string& WorkArea::path() const {
    return m_impl->table.path();
}
OpenMode WorkArea::mode() const {
    return m_impl->table.mode();
}
const std::vector<FieldDef>& WorkArea::fields() const {
    return m_impl->table.fields();
}
int WorkArea::fieldIndex(std::string_view name) const {
    return m_impl->field(name);
}

void WorkArea::goTop() {
    m_impl->requireOpen();
    m_impl->goTop();
}

void WorkArea::goBottom() {
    m_impl->requireOpen();
    m_impl->goBottom();
}

void WorkArea::goTo(RecNo recno) {
    Impl& d = *m_impl;
    d.requireOpen();
    d.flush();
    d.table.refreshCount();
    if (NtxIndex* ix = d.active())
        ix->sync();
    d.bof = false;
    // The place in the index is not looked up now; the next skip or relativePosition() finds it
    // from the record's key. Hidden records are not passed over here.
    d.cursor.valid = false;
    if (recno >= 1 && recno <= d.table.count())
        d.load(recno);
    else
        d.setEof();
}

void WorkArea::skip(long n) {
    m_impl->skip(n);
}
bool WorkArea::eof() const {
    return m_impl->eof;
}
bool WorkArea::bof() const {
    return m_impl->bof;
}
RecNo WorkArea::recNo() const {
    return m_impl->recno;
}

RecNo WorkArea::recCount() const {
    if (!m_impl->table.isOpen())
        return 0;
    return m_impl->table.refreshCount();
}

bool WorkArea::deleted() const {
    return !m_impl->eof && !m_impl->rec.empty() && deletedFlag(m_impl->rec[0]);
}

void WorkArea::refresh() {
    Impl& d = *m_impl;
    d.requireOpen();
    d.flush();
    if (NtxIndex* ix = d.active())
        ix->sync();
    d.reread();
}

double WorkArea::relativePosition() {
    Impl& d = *m_impl;
    d.requireOpen();
    if (d.eof)
        return 1.0;
    if (NtxIndex* ix = d.active()) {
        d.flush();
        d.placeCursor();
        return ix->position(d.cursor);
    }
    const RecNo count = std::max<RecNo>(d.table.count(), 1);
    // Takes the middle of the record's share: of 10 records, the first gives 0.05 and the sixth
    // 0.55. The minimum count of 1 above avoids a division by zero.
    return std::clamp((static_cast<double>(d.recno) - 0.5) / count, 0.0, 1.0);
}

void WorkArea::goRelative(double position) {
    Impl& d = *m_impl;
    d.requireOpen();
    d.flush();
    d.table.refreshCount();
    // NaN is replaced before the clamp, which would let it through and make the conversion to a
    // record number undefined.
    const double p = std::clamp(std::isnan(position) ? 0.0 : position, 0.0, 1.0);
    d.bof = false;
    if (NtxIndex* ix = d.active()) {
        if (!d.passHidden(*ix, ix->goPosition(d.cursor, p), true))
            d.goBottom();
        return;
    }
    const RecNo count = d.table.count();
    if (count == 0)
        return d.setEof();
    // With 10 records, 0.55 gives 1 + 5 = 6, the record relativePosition() reports as 0.55. A
    // position of 1.0 would give 11 and is cut to 10.
    const auto r = std::min<RecNo>(count, 1 + static_cast<RecNo>(p * count));
    d.load(r);
    if (d.hidden()) {
        // A hidden record gives way to the next visible one or, if none follows, to the last
        // visible one before it.
        d.skip(1);
        if (d.eof)
            d.goBottom();
    }
}

std::string WorkArea::getRaw(int fieldIndex) const {
    const Impl& d = *m_impl;
    d.requireOpen();
    if (fieldIndex < 0 || static_cast<std::size_t>(fieldIndex) >= d.table.fields().size())
        d.fail("no field number " + std::to_string(fieldIndex));
    return std::string(d.fieldPtr(fieldIndex), static_cast<std::size_t>(d.def(fieldIndex).width));
}

std::string_view WorkArea::fieldView(int fieldIndex) const {
    const Impl& d = *m_impl;
    d.requireOpen();
    if (fieldIndex < 0 || static_cast<std::size_t>(fieldIndex) >= d.table.fields().size())
        d.fail("no field number " + std::to_string(fieldIndex));
    return {d.fieldPtr(fieldIndex), static_cast<std::size_t>(d.def(fieldIndex).width)};
}

std::vector<RecNo> WorkArea::findContaining(const std::vector<int>& fieldIndexes, std::string_view text,
                                            const std::function<void()>& between) {
    Impl& d = *m_impl;
    d.requireOpen();
    for (const int i : fieldIndexes) {
        if (i < 0 || static_cast<std::size_t>(i) >= d.table.fields().size())
            d.fail("no field number " + std::to_string(i));
    }
    // The search reads the table itself, not this area's buffer, so a pending edit has to be in
    // the file first.
    d.flush();
    return store::findContaining(d.table, d.active(), fieldIndexes, text, between);
}

std::string WorkArea::getC(std::string_view field) const {
    const Impl& d = *m_impl;
    const int i = d.requireField(field);
    return std::string(d.fieldPtr(i), static_cast<std::size_t>(d.def(i).width));
}

long long WorkArea::getN(std::string_view field) const {
    const Impl& d = *m_impl;
    const int i = d.requireField(field);
    return parseNumber(d.fieldPtr(i), d.def(i).width);
}

std::string WorkArea::getD(std::string_view field) const {
    const Impl& d = *m_impl;
    const int i = d.requireField(field);
    std::string v(d.fieldPtr(i), static_cast<std::size_t>(d.def(i).width));
    if (v.find_first_not_of(' ') == std::string::npos)
        return {};
    return v;
}

// Cuts or pads to the width: in a field of 5, "AB" becomes "AB" and three blanks, and "ABCDEFG"
// becomes "ABCDE". The type is checked before beginChange(), so a refused call does not leave the
// record pending.
void WorkArea::putC(std::string_view field, std::string_view value) {
    Impl& d = *m_impl;
    const int i = d.requireField(field);
    const FieldDef& f = d.def(i);
    if (f.type != FieldType::Character)
        d.fail("field " + f.name + " is not a character field");
    d.beginChange();
    const auto w = static_cast<std::size_t>(f.width);
    const std::size_t n = std::min(w, value.size());
    char* p = d.fieldPtr(i);
    std::memcpy(p, value.data(), n);
    std::memset(p + n, ' ', w - n);
}

void WorkArea::putN(std::string_view field, long long value) {
    Impl& d = *m_impl;
    const int i = d.requireField(field);
    const FieldDef& f = d.def(i);
    if (f.type != FieldType::Numeric)
        d.fail("field " + f.name + " is not a numeric field");
    // Formatted into a scratch text first: a number that does not fit throws before the buffer is
    // touched or marked as changed.
    std::string text(static_cast<std::size_t>(f.width), ' ');
    if (!formatNumber(value, f.width, f.decimals, text.data()))
        d.fail("value " + std::to_string(value) + " does not fit field " + f.name);
    d.beginChange();
    std::memcpy(d.fieldPtr(i), text.data(), text.size());
}

void WorkArea::putD(std::string_view field, std::string_view yyyymmdd) {
    Impl& d = *m_impl;
    const int i = d.requireField(field);
    const FieldDef& f = d.def(i);
    if (f.type != FieldType::Date || f.width != 8)
        d.fail("field " + f.name + " is not a date field");
    // An empty text counts as blank too, since nothing in it differs from a space; either is
    // stored as eight blanks.
    const bool blank = yyyymmdd.find_first_not_of(' ') == std::string_view::npos;
    if (!blank && (yyyymmdd.size() != 8 || !std::all_of(yyyymmdd.begin(), yyyymmdd.end(),
                                                        [](char c) { return c >= '0' && c <= '9'; })))
        d.fail("invalid date \"" + std::string(yyyymmdd) + "\" for field " + f.name);
    d.beginChange();
    if (blank)
        std::memset(d.fieldPtr(i), ' ', 8);
    else
        std::memcpy(d.fieldPtr(i), yyyymmdd.data(), 8);
}

// Puts a blank record in the file at once, but its keys go into the indexes only at the next
// flush, with whatever the fields hold by then. In a shared table the append lock is held while
// the number is chosen and the record written, so two programs cannot take the same one.
bool WorkArea::append() {
    Impl& d = *m_impl;
    d.requireOpen();
    d.flush();
    OsFile& f = d.table.file();
    RecNo r;
    if (d.shared()) {
        f.lockRange(kLockBase, 1, OsFile::Lock::Exclusive, true);
        try {
            // A wait for another program's index lock comes before anything is written, so that one
            // given up leaves the table as it was.
            for (auto& ix : d.indexes)
                ix->awaitWriteLock();
            d.table.requireInPlace();
            // Counted under the append lock: with 10 records in the file the new one is 11, and
            // its lock byte is kLockBase + 11.
            r = d.table.refreshCount() + 1;
            if (!d.fileLock) {
                const bool had =
                    std::find(d.recordLocks.begin(), d.recordLocks.end(), r) != d.recordLocks.end();
                // One attempt without waiting; another program's file lock, for instance, covers
                // this byte. On failure the area keeps its earlier record locks, which are
                // released only after the new one is held.
                if (!had && !f.lockRange(kLockBase + r, 1, OsFile::Lock::Exclusive, false)) {
                    f.unlockRange(kLockBase, 1);
                    return false;
                }
                d.releaseRecordLocks(r);
                if (!had)
                    d.recordLocks.push_back(r);
            }
            d.rec.assign(d.table.recordLength(), ' ');
            // The marks go in before the record, so a program that stops between the append and
            // the flush leaves a trace that the keys are still to come.
            for (auto& ix : d.indexes)
                ix->markChange(r, true);
            d.table.appendAt(r, d.rec.data());
        } catch (...) {
            f.unlockRange(kLockBase, 1);
            throw;
        }
        f.unlockRange(kLockBase, 1);
    } else {
        r = d.table.count() + 1;
        d.rec.assign(d.table.recordLength(), ' ');
        for (auto& ix : d.indexes)
            ix->markChange(r, true);
        d.table.appendAt(r, d.rec.data());
    }
    d.recno = r;
    d.eof = d.bof = false;
    d.appended = true;
    d.wrote = true;
    // The cursor still belongs to the record that was current before.
    d.cursor.valid = false;
    return true;
}

void WorkArea::markDeleted() {
    Impl& d = *m_impl;
    d.beginChange();
    // Byte 0 is the flag that deleted() and hidden() test. It stays in the buffer until the next
    // flush, like a field change, and needs the same lock.
    d.rec[0] = '*';
}

void WorkArea::flush() {
    m_impl->requireOpen();
    m_impl->flush();
}

void WorkArea::commit() {
    Impl& d = *m_impl;
    d.requireOpen();
    // What was written before (a move writes a pending change) is checked with the commit.
    if (d.shared() && d.wrote && !d.dirty && !d.appended)
        d.table.requireInPlace();
    d.flush();
    if (d.shared()) {
        d.table.file().sync();
        for (auto& ix : d.indexes)
            ix->flushToDisk();
    }
}

void WorkArea::pack(const std::function<void()>& between) {
    Impl& d = *m_impl;
    d.requireOpen();
    if (d.shared())
        d.fail("pack needs exclusive use");
    d.flush();
    OsFile out = writePacked(d.table, between);
    d.table.replaceFile(std::move(out));
    d.table.writeHeaderStamp(true);
    // Dropping records shifts the numbers of those after them, so the old index entries would lead
    // to the wrong records.
    d.rebuildIndexes(between);
    d.goTop();
}

void WorkArea::zap() {
    Impl& d = *m_impl;
    d.requireOpen();
    if (d.shared())
        d.fail("zap needs exclusive use");
    d.flush();
    d.table.zapRecords();
    // The old entries name records that no longer exist. The goTop() that follows leaves both eof
    // and bof set.
    d.rebuildIndexes();
    d.goTop();
}

bool WorkArea::lockRecord() {
    Impl& d = *m_impl;
    d.requireOpen();
    d.flush();
    if (d.eof)
        return false;
    if (!d.shared() || d.fileLock)
        return true;
    // Afterwards the list holds the current record or nothing, so an empty list means the lock is
    // still to be taken. If that fails, the other locks are already gone.
    d.releaseRecordLocks(d.recno);
    if (d.recordLocks.empty()) {
        if (!d.table.file().lockRange(kLockBase + d.recno, 1, OsFile::Lock::Exclusive, false))
            return false;
        d.recordLocks.push_back(d.recno);
    }
    // Another program may have changed the record before the lock was granted; editing the old
    // bytes would write its changes away.
    d.reread();
    return true;
}

bool WorkArea::lockFile() {
    Impl& d = *m_impl;
    d.requireOpen();
    d.flush();
    if (!d.shared()) {
        d.fileLock = true;
        return true;
    }
    if (d.fileLock)
        return true;
    if (!d.table.file().lockRange(kLockBase + 1, kFileLockLength, OsFile::Lock::Exclusive, false))
        return false;
    // The record bytes lie inside the range now held, so they need no entries of their own;
    // unlockAll() releases everything at once.
    d.recordLocks.clear();
    d.fileLock = true;
    d.reread();
    return true;
}

void WorkArea::unlock() {
    Impl& d = *m_impl;
    if (!d.table.isOpen())
        return;
    // The pending edit has to reach the file while its lock is still held.
    d.flush();
    d.unlockAll();
}

bool WorkArea::recordLocked() const {
    const Impl& d = *m_impl;
    return d.table.isOpen() && !d.eof && d.holdsLock();
}

void WorkArea::createIndex(const std::string& path, const std::string& keyExpression,
                           const std::function<void()>& between) {
    Impl& d = *m_impl;
    d.requireOpen();
    d.flush();
    // The open indexes are closed before the build, so a failed build leaves the area with none,
    // in record order.
    d.closeIndexes();
    OsFile& f = d.table.file();
    if (d.shared())
        f.lockRange(kLockBase, 1, OsFile::Lock::Exclusive, true);
    try {
        d.table.refreshCount();
        buildIndexFile(path, d.table, keyExpression, d.shared(), between);
    } catch (...) {
        if (d.shared())
            f.unlockRange(kLockBase, 1);
        throw;
    }
    if (d.shared())
        f.unlockRange(kLockBase, 1);
    d.openIndex(path);
    d.order = 1;
    d.goTop();
}

void WorkArea::setIndex(const std::vector<std::string>& paths) {
    Impl& d = *m_impl;
    d.requireOpen();
    d.flush();
    d.closeIndexes();
    try {
        for (const std::string& p : paths)
            d.openIndex(p);
    } catch (...) {
        // All or none: if the third file cannot be opened, the first two are closed as well and
        // the area stays in record order.
        d.closeIndexes();
        throw;
    }
    d.order = d.indexes.empty() ? 0 : 1;
    d.goTop();
}

void WorkArea::setOrder(int order) {
    Impl& d = *m_impl;
    d.requireOpen();
    if (order < 0 || order > static_cast<int>(d.indexes.size()))
        d.fail("no index order " + std::to_string(order));
    d.flush();
    d.order = order;
    // Has to come after the flush, which may leave the cursor valid for the old order. The current
    // record stays, and the next skip finds its place in the new one.
    d.cursor.valid = false;
}

int WorkArea::order() const {
    return m_impl->order;
}

bool WorkArea::seek(std::string_view key, bool soft) {
    Impl& d = *m_impl;
    d.requireOpen();
    NtxIndex* ix = d.active();
    if (ix == nullptr)
        d.fail("seek without an index order");
    d.flush();
    d.table.refreshCount();
    d.bof = false;
    // A key longer than the index key is cut to its size: for a size of 5, SMITHSON is sought as
    // SMITH.
    const std::string_view prefix = key.substr(0, static_cast<std::size_t>(ix->keySize()));
    if (!d.passHidden(*ix, ix->seek(d.cursor, prefix), true)) {
        d.setEof();
        return false;
    }
    // Judged on the item reached after hidden records were passed, and only over the length given:
    // SM finds SMITH. Without a match, soft stays on the item reached, while a plain seek goes to
    // end of table.
    const bool found = compareKeys(d.cursor.key.data(), prefix.data(), prefix.size()) == 0;
    if (!found && !soft)
        d.setEof();
    return found;
}

std::string WorkArea::currentKey() const {
    const Impl& d = *m_impl;
    if (d.order == 0 || d.eof)
        return {};
    // Worked out from the buffer, so edits not yet flushed already show in the key.
    return d.indexes[static_cast<std::size_t>(d.order - 1)]->expression().evaluate(d.rec.data());
}

}  // namespace store
