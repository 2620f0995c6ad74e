#pragma once

#include <string>

namespace store {

class OsFile;

// What writing files in a data folder that several accounts and workstations share takes care of.

// The folder of `path` ("." for a bare name, "/" for a file at the root).
std::string folderOf(const std::string& path);

// Gives `file`, about to be put at `target`, the permission bits and group of the file it replaces
// there; a file new at `target` (or `file` itself, just made there) takes the permission bits the
// tables (*.dbf) beside it grant and their group when they have one, or with no table beside it is
// group-writable when the folder is. What cannot be set is told through store::warn and the work
// goes on.
void settleMode(const OsFile& file, const std::string& target);

// Removes the files written aside for `path` (by OsFile::createAside: `path`.<pid>.<n>.tmp) whose
// writer is gone: a writer holds the open-mode lock of its file from its making until it is renamed
// in place or discarded.
void removeAbandonedAside(const std::string& path);

// Throws StoreError naming `path` when errno (EACCES, EPERM) says that the permissions refuse this
// account what `what` tried ("cannot open", "cannot create", "cannot write", ...); returns otherwise.
void failWhenRefused(const std::string& path, const std::string& what);

}  // namespace store
