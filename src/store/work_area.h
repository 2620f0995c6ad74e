#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "store/types.h"

namespace store {

// One open table with its index files, its current record and its locks (an xBase work area).
// Text is bytes (Windows-1252 as stored). Field names match without regard to case.
class WorkArea {
  public:
    WorkArea();
    ~WorkArea();
    WorkArea(const WorkArea&) = delete;
    WorkArea& operator=(const WorkArea&) = delete;

    // Gives false, leaving the area empty, when another process holds the file in a conflicting
    // mode; throws StoreError on any other failure.
    bool open(const std::string& path, OpenMode mode, const std::string& alias = {});
    bool isOpen() const;
    void close();
    const std::string& alias() const;
    const std::string& path() const;
    OpenMode mode() const;

    const std::vector<FieldDef>& fields() const;
    int fieldIndex(std::string_view name) const;  // -1 when there is no such field

    // Navigation: in the active index order, or record order when no order is active.
    void goTop();
    void goBottom();
    void goTo(RecNo recno);  // any number, marked or not; outside the table gives end of table
    void skip(long n = 1);   // back past the first record stays on it (and sets bof)
    bool eof() const;
    bool bof() const;
    RecNo recNo() const;     // recCount() + 1 at end of table
    RecNo recCount() const;  // whole records in the file (from its size, not the header's count)
    bool deleted() const;    // current record is marked
    void refresh();          // re-read the current record from the file

    // Approximate position of the current record in the active order, 0.0 .. 1.0, and the reverse
    // (for scroll bars); neither reads the whole table.
    double relativePosition();
    void goRelative(double position);

    // Fields of the current record. getC keeps trailing blanks; getD gives "yyyymmdd" or "".
    std::string getC(std::string_view field) const;
    long long getN(std::string_view field) const;
    std::string getD(std::string_view field) const;
    std::string getRaw(int fieldIndex) const;
    // The stored bytes of a field of the current record without a copy; valid until the area
    // moves, re-reads or writes.
    std::string_view fieldView(int fieldIndex) const;
    // The records holding `text` inside one of the fields (stored bytes, case-sensitive), hidden ones
    // left out, in the active order. The table is read at once, in large blocks on several threads;
    // meanwhile between() runs on the calling thread whenever blocks have been read. The area stays.
    std::vector<RecNo> findContaining(const std::vector<int>& fieldIndexes, std::string_view text,
                                      const std::function<void()>& between = {});
    void putC(std::string_view field, std::string_view value);  // padded or cut to the width
    void putN(std::string_view field, long long value);
    void putD(std::string_view field, std::string_view yyyymmdd);  // "" or blanks for empty

    // Records. append: a blank record, current and locked (other record locks released);
    // false (nothing appended) when its lock cannot be had.
    bool append();
    void markDeleted();
    void commit();  // changes to the table and its indexes; durable for shared tables
    void flush();   // the same without forcing them to disk (exclusive tables are never forced)
    void pack(const std::function<void()>& between = {});  // exclusive only; between() as for createIndex
    void zap();                                            // exclusive only

    // Locks: one attempt each; on an exclusive table always granted.
    bool lockRecord();  // current record, after releasing the area's other record locks
    bool lockFile();
    void unlock();              // every lock of the area
    bool recordLocked() const;  // this area holds the current record's lock (or the file lock)

    // Indexes.
    // Replaces the index file; it becomes the only open index, order 1. between() runs on the calling
    // thread between blocks of the work (for a long one to let the windows paint).
    void createIndex(const std::string& path, const std::string& keyExpression,
                     const std::function<void()>& between = {});
    void setIndex(
        const std::vector<std::string>& paths);  // closes the open ones; orders 1..n; empty list closes all
    void setOrder(int order);                    // 0 = record order
    int order() const;
    bool seek(std::string_view key, bool soft = false);  // on the active order; key as bytes
    std::string currentKey() const;                      // key of the current record in the active order

  private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

}  // namespace store
