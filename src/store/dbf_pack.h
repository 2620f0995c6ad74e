#pragma once

#include <functional>

#include "store/os_file.h"

namespace store {

class DbfTable;

// Writes the records of `table` not marked deleted (deletedFlag), in their order, into a new file beside it
// (header with the new count, end-of-file mark), in one pass of large reads and writes, forces it
// to disk and renames it over the table's path. Gives the new file, open and holding the exclusive
// open-mode lock, for DbfTable::replaceFile. When it fails, the table's file is left as it was.
// between() runs after each block of records written.
OsFile writePacked(DbfTable& table, const std::function<void()>& between = {});

}  // namespace store
