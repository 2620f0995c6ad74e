#pragma once

// A table read through a handle of its own, as another program would read it.
#include <string>

#include "store/types.h"

namespace testing_support {

bool storedDeleted(const std::string& table, store::RecNo recno);

store::RecNo storedRecordCount(const std::string& table);

// True when another handle can lock the record at once (nobody holds it).
bool recordLockFree(const std::string& table, store::RecNo recno);

}  // namespace testing_support
