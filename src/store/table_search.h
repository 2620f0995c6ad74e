#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <string_view>
#include <vector>

#include "store/types.h"

namespace store {

class DbfTable;
class NtxIndex;

// The records of `table` holding `text` inside one of `fields` (indexes into its field list; stored
// bytes, case-sensitive), hidden ones left out, in the order of `order` (record order when null).
// The records are read at once in large blocks on several threads: through a mapping kept for such
// reads where the file's reads are mapped, otherwise with plain reads. Meanwhile between() runs on
// the calling thread whenever blocks have been read, at least once when the table has records.
std::vector<RecNo> findContaining(DbfTable& table, NtxIndex* order, const std::vector<int>& fields,
                                  std::string_view text, const std::function<void()>& between);

// Test seam: while alive, tables are searched in blocks of `records` records.
class ScanBlockRecords {
  public:
    explicit ScanBlockRecords(std::size_t records);
    ~ScanBlockRecords();
    ScanBlockRecords(const ScanBlockRecords&) = delete;
    ScanBlockRecords& operator=(const ScanBlockRecords&) = delete;

  private:
    std::size_t m_previous;
};

// Test seam: while alive, each block of a search comes `delay` late, as from a slow network share.
class ScanBlockDelay {
  public:
    explicit ScanBlockDelay(std::chrono::milliseconds delay);
    ~ScanBlockDelay();
    ScanBlockDelay(const ScanBlockDelay&) = delete;
    ScanBlockDelay& operator=(const ScanBlockDelay&) = delete;

  private:
    std::chrono::milliseconds::rep m_previous;
};

// Test seam: while alive, the calling thread of a search on several threads lets every reading
// thread end before it first waits for their blocks (as when it is slow to be scheduled again).
class ScanReadersEndFirst {
  public:
    ScanReadersEndFirst();
    ~ScanReadersEndFirst();
    ScanReadersEndFirst(const ScanReadersEndFirst&) = delete;
    ScanReadersEndFirst& operator=(const ScanReadersEndFirst&) = delete;

  private:
    bool m_previous;
};

}  // namespace store
