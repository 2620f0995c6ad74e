#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace store {

// Every failure of the store (a file that cannot be created, read or written, a damaged header
// or index page, a write without the lock it needs) raises this, naming the file and the cause.
class StoreError : public std::runtime_error {
  public:
    StoreError(std::string file, std::string cause);
    const std::string& file() const { return m_file; }
    const std::string& cause() const { return m_cause; }

  private:
    std::string m_file;
    std::string m_cause;
};

enum class FieldType : char { Character = 'C', Numeric = 'N', Date = 'D' };

struct FieldDef {
    std::string name;  // as given; stored in capitals
    FieldType type = FieldType::Character;
    int width = 1;  // C up to 65535 (width above 255 spills into the decimals byte), N/D up to 255
    int decimals = 0;
};

enum class OpenMode { Shared, Exclusive };

using RecNo = std::uint32_t;

// Whether a record's flag byte marks it deleted, as other xBase programs read it: "*", or "D", their
// mark of a deleted record in an encrypted table ("E" marks a live one there). A blank or any other
// byte is a live record.
constexpr bool deletedFlag(char flag) {
    return flag == '*' || flag == 'D';
}

// Program-wide "hide deleted records" switch (off until start-up turns it on).
void setDeletedHidden(bool hidden);
bool deletedHidden();

// Program-wide lock layout for index files opened from now on. Layout 1 (the default) locks an index
// on its byte at 1,000,000,000; layout 2 within the 65,537 bytes from 4,294,901,759, a reader on one
// of the 65,536 after the first picked at random, a writer on all of them. Table record and file
// locks are the same in both. Other values count as 1.
void setLockLayout(int layout);
int lockLayout();

// Creates an empty table (header plus 0x1A). Replaces an existing file unless failIfExists,
// in which case an existing file gives false (used for private temporary tables).
bool createTable(const std::string& path, const std::vector<FieldDef>& fields, bool failIfExists = false);

}  // namespace store
