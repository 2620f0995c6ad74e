#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "store/os_file.h"
#include "store/types.h"

namespace store {

// The file of a dBASE III table: header, field layout and whole records. Locking is left to the
// work area; this class only reads and writes.
class DbfTable {
  public:
    // False when another holder's open mode conflicts with `mode`.
    bool open(const std::string& path, OpenMode mode);
    void close();
    bool isOpen() const { return m_file.isOpen(); }
    const std::string& path() const { return m_file.path(); }
    OpenMode mode() const { return m_mode; }
    bool shared() const { return m_mode == OpenMode::Shared; }
    OsFile& file() { return m_file; }

    const std::vector<FieldDef>& fields() const { return m_fields; }
    const std::vector<int>& offsets() const { return m_offsets; }  // of each field in the record
    std::uint32_t recordLength() const { return m_recordLength; }
    std::uint32_t headerLength() const { return m_headerLength; }

    // The whole records of the file, whatever its header says: at the opening, and for a shared table
    // again at each refresh (another workstation may have appended).
    RecNo count() const { return m_count; }
    RecNo refreshCount();

    void read(RecNo recno, char* record);  // recno 1..count
    void prefetch(RecNo recno);            // hints that the record will be read soon
    void write(RecNo recno, const char* record);
    // Writes record `recno` (= count + 1) and the end-of-file mark, then the header's count and date.
    void appendAt(RecNo recno, const char* record);
    void writeHeaderStamp(bool withCount);
    // Removes every record (exclusive use).
    void zapRecords();

    // Before a write under a lock: the table's path still names the file open here. Otherwise
    // (removed, replaced by a copy, its folder renamed or gone) throws StoreError naming the table,
    // or the missing folder, so that nothing is saved into a file that is no longer the table.
    void requireInPlace() const;

    void blankRecord(char* record) const;
    // Puts a file written aside (already at this table's path, holding the open-mode lock) in place
    // of the open one.
    void replaceFile(OsFile&& file);

    // Serialises a header for these fields (count records, today's date).
    static std::string makeHeader(const std::vector<FieldDef>& fields, RecNo count);
    static void checkFields(const std::vector<FieldDef>& fields, const std::string& path);

  private:
    void parseHeader();
    void noteIdentity();

    OsFile m_file;
    OpenMode m_mode = OpenMode::Shared;
    std::vector<FieldDef> m_fields;
    std::vector<int> m_offsets;
    std::uint32_t m_headerLength = 0;
    std::uint32_t m_recordLength = 0;
    RecNo m_count = 0;
    std::uint64_t m_fileSize = 0;  // bytes known to exist; reads through the mapping stay below
    std::uint64_t m_device = 0;    // of the file open here, as found at the opening
    std::uint64_t m_inode = 0;
};

}  // namespace store
