#pragma once

#include <QString>
#include <functional>

#include "environment/table_layouts.h"

namespace environment {

// The tables that the reorganisation treats, in their order, with the names its messages give.
struct ReorganizedTable {
    const char* alias;
    const char* messageName;  // "Agenda.DBF"
};
const std::vector<ReorganizedTable>& reorganizedTables();

enum class ReorganizeOutcome { Done, Missing, InUse };

// Opens the table of `alias` exclusively in a new work area under its alias (C_BASE's folder),
// packs it when asked, then writes its index file anew; the table stays open. Missing when no file
// is at the table's path; InUse, with nothing changed, when another program has it open. A pack
// or build that fails raises StoreError and leaves the table as it was; a pack removes the index
// file first, so after a failed pack the index is missing (built again at the next start), never
// wrong. between() runs between blocks of the work.
ReorganizeOutcome reorganizeTable(const char* alias, bool pack, const std::function<void()>& between = {});

}  // namespace environment
