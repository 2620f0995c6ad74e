#pragma once

#include <functional>
#include <string>

namespace store {

class DbfTable;
class OsFile;

// Writes a new index file of `table` on `expression` beside `path`, then puts it in place: the
// records are read and keyed on several threads, the keys sorted on several threads and the pages
// written once, front to back, in large writes. The file is byte for byte the one
// NtxIndex::build writes. Nothing at `path` changes when it fails. between() runs on the calling
// thread after each step (keys read, sorted, pages filled, file written).
void buildIndexFile(const std::string& path, DbfTable& table, const std::string& expression, bool durable,
                    const std::function<void()>& between = {});

// Writes a new file beside `path` through `write`, then puts it in place; refused while another
// handle holds the file at `path`. Nothing at `path` changes when it fails.
void replaceIndexFile(const std::string& path, const std::function<void(OsFile&)>& write);

}  // namespace store
