#pragma once

#include <string>
#include <vector>

#include "store/types.h"

// Layouts of the program's tables and the files of the data folder.
namespace environment {

struct IndexFile {
    const char* file;  // in the data folder
    const char* key;   // key expression written into the index header
};

struct SharedTable {
    const char* file;   // in the data folder
    const char* alias;  // work area name
    std::vector<store::FieldDef> fields;
    std::vector<IndexFile> indexes;  // orders 1, 2, ...
};

// "agenda.DBF", "recado.DBF", "recadoen.DBF", "agencli.DBF", in this order.
const std::vector<SharedTable>& sharedTables();
const SharedTable& sharedTable(const std::string& alias);

// The private temporary search table ("auxilia").
const std::vector<store::FieldDef>& auxiliaFields();

}  // namespace environment
