/*
 * Cuts a table or its index with truncate while a WorkArea has it open, then reads, moves or
 * writes through that area. The fixture builds 400 numbered names and an index on them, with
 * mapping forced on for the whole process until TearDown. Reads in record order may simply end
 * early, reads through the index must throw, and a pending write must survive.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include "store/os_file.h"
#include "store/work_area.h"
#include "store_test_util.h"

using namespace store;
using store_test::TempDir;

namespace {

// Files shrunk by another program while they are open (mapped): the store raises its error or
// reads what is left, and never faults on mapped bytes past the end of the file.
class Shrunk : public ::testing::Test {
  protected:
    void SetUp() override {
        OsFile::setMapping(OsFile::Mapping::Always);
        table = dir.file("agenda.DBF");
        index = dir.file("agenda1.NTX");
        createTable(table, store_test::agendaFields());
        WorkArea a;
        ASSERT_TRUE(a.open(table, OpenMode::Exclusive));
        for (int i = 0; i < 400; ++i) {
            ASSERT_TRUE(a.append());
            a.putC("un_nometel", "NOME " + std::to_string(1000 + i));
        }
        a.createIndex(index, "un_nometel");
    }
    void TearDown() override { OsFile::setMapping(OsFile::Mapping::AfterManyReads); }
    static void shrink(const std::string& path, off_t size) { ASSERT_EQ(::truncate(path.c_str(), size), 0); }
    // 32 bytes, 32 more for each of the 26 fields and 2 at the end: 32 + 832 + 2 = 866, where the
    // first record begins.
    static constexpr off_t kHeader = 32 + 32 * 26 + 2;
    static constexpr off_t kRecord = 599;

    TempDir dir;
    std::string table, index;
};

TEST_F(Shrunk, TableReadsInRecordOrderStopAtTheNewEnd) {
    WorkArea a;
    ASSERT_TRUE(a.open(table, OpenMode::Shared));
    a.goTo(300);
    shrink(table, kHeader + 2 * kRecord);
    try {
        a.skip();
        EXPECT_TRUE(a.eof());
    } catch (const StoreError&) {
    }
    a.goTop();
    a.skip();
    EXPECT_EQ(a.recNo(), 2u);
    a.skip();
    EXPECT_TRUE(a.eof());
}

TEST_F(Shrunk, TableReadsInKeyOrderRaiseTheError) {
    WorkArea a;
    ASSERT_TRUE(a.open(table, OpenMode::Shared));
    a.setIndex({index});
    // This name was appended at i = 300, so it is record 301; the index still leads on to record
    // 302, which the cut has removed.
    ASSERT_TRUE(a.seek("NOME 1300"));
    shrink(table, kHeader + 2 * kRecord);
    EXPECT_THROW(a.skip(), StoreError);
}

TEST_F(Shrunk, PendingWriteAfterTheTableShrankIsNotLost) {
    WorkArea a;
    ASSERT_TRUE(a.open(table, OpenMode::Shared));
    a.goTo(300);
    ASSERT_TRUE(a.lockRecord());
    a.putC("un_endetel", "RUA NOVA");
    shrink(table, kHeader + 2 * kRecord);
    // The change is still pending here; unlock has to write it at its old place, beyond the new
    // end.
    a.unlock();
    a.goTo(300);
    EXPECT_EQ(a.getC("un_endetel").substr(0, 8), "RUA NOVA");
}

TEST_F(Shrunk, IndexPagesPastTheNewEndRaiseTheError) {
    WorkArea a;
    ASSERT_TRUE(a.open(table, OpenMode::Shared));
    a.setIndex({index});
    shrink(index, 2048);
    EXPECT_THROW(
        {
            a.seek("NOME 1399");
            a.goBottom();
        },
        StoreError);
}

}  // namespace
