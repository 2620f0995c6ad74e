#pragma once

#include <string>

namespace store {

// What writing files in a data folder that several accounts and workstations share takes care of.

// Removes the files written aside for `path` (by OsFile::createAside: `path`.<pid>.<n>.tmp) whose
// writer is gone: a writer holds the open-mode lock of its file from its making until it is renamed
// in place or discarded.
void removeAbandonedAside(const std::string& path);

}  // namespace store
