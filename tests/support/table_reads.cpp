/*
 * Answers each question through a shared WorkArea opened just for that call, so the program's own
 * open areas and their current records are left alone.
 */
#include "support/table_reads.h"

#include <gtest/gtest.h>

#include "store/work_area.h"

namespace testing_support {

bool storedDeleted(const std::string& table, store::RecNo recno) {
    store::WorkArea area;
    EXPECT_TRUE(area.open(table, store::OpenMode::Shared));
    area.goTo(recno);
    return area.deleted();
}

store::RecNo storedRecordCount(const std::string& table) {
    store::WorkArea area;
    EXPECT_TRUE(area.open(table, store::OpenMode::Shared));
    return area.recCount();
}

bool recordLockFree(const std::string& table, store::RecNo recno) {
    store::WorkArea area;
    EXPECT_TRUE(area.open(table, store::OpenMode::Shared));
    area.goTo(recno);
    // The result is kept before unlocking, so the probe leaves no lock behind.
    const bool ok = area.lockRecord();
    area.unlock();
    return ok;
}

}  // namespace testing_support
