/*
 * Checks the store's table handling on real table and index files in temporary directories,
 * through WorkArea calls and through the bytes left on disk. makeTable builds the usual input and
 * closes it, so a test can reopen it in the mode it needs. Its two fields fix the sizes used in
 * the arithmetic: a header of 32 + 2 * 32 + 2 = 98 bytes, records of 1 + 10 + 4 = 15 bytes and one
 * end mark byte. Several tests rewrite a file behind the store's back and then open it, so the
 * order of closing, rewriting and reopening matters.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <functional>

#include "store/os_file.h"
#include "store/work_area.h"
#include "store/workspace.h"
#include "store_test_util.h"

using namespace store;
using store_test::HiddenGuard;
using store_test::TempDir;

namespace {

// The offsets in the tests depend on these widths: another field or a new width would move the
// first record away from byte 98 and change the record length of 15.
std::vector<FieldDef> smallFields() {
    return {{"nome", FieldType::Character, 10, 0}, {"num", FieldType::Numeric, 4, 0}};
}

// A table of `n` records named R1..Rn; the listed ones marked deleted.
std::string makeTable(const TempDir& dir, RecNo n, std::vector<RecNo> marked = {}) {
    // The name is fixed, so a second call in the same directory replaces the first table.
    const std::string path = dir.file("t.DBF");
    createTable(path, smallFields());
    WorkArea a;
    EXPECT_TRUE(a.open(path, OpenMode::Exclusive));
    for (RecNo r = 1; r <= n; ++r) {
        EXPECT_TRUE(a.append());
        std::string name = "R";
        a.putC("nome", name.append(std::to_string(r)));
        a.putN("num", r);
        // The record just appended is still the current one, so the mark lands on it: {2} marks
        // R2.
        if (std::find(marked.begin(), marked.end(), r) != marked.end())
            a.markDeleted();
    }
    // Closing ends the exclusive use, which would otherwise keep the test from opening the table
    // itself.
    a.close();
    return path;
}

TEST(Table, CreateWritesTheHeaderOtherProgramsWrite) {
    TempDir dir;
    const std::string path = dir.file("recado.DBF");
    ASSERT_TRUE(createTable(path, store_test::recadoFields()));
    const std::string b = store_test::readFile(path);
    // Eight field descriptors make a header of 32 + 8 * 32 + 2 = 290 bytes; without records only
    // the end mark 0x1A follows.
    ASSERT_EQ(b.size(), 290u + 1);
    EXPECT_EQ(b[0], 0x03);
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    // tm_year counts from 1900, so 2028 gives 128, which a signed char would turn into a negative
    // number; hence the cast.
    EXPECT_EQ(static_cast<unsigned char>(b[1]), tm.tm_year);
    EXPECT_EQ(b[2], tm.tm_mon + 1);
    EXPECT_EQ(b[3], tm.tm_mday);
    EXPECT_EQ(b.substr(4, 4), std::string(4, '\0'));
    // Both lengths are stored low byte first: 0x0122 is the header length, 0x013D the record
    // length.
    EXPECT_EQ(b.substr(8, 4), std::string("\x22\x01\x3d\x01", 4));  // 290, 317
    EXPECT_EQ(b.substr(12, 20), std::string(20, '\0'));
    // A descriptor has 32 bytes: the name filled with zeros to 11, the type letter, four zeros,
    // the width and 15 more zeros. The explicit length keeps the string from ending at its first
    // zero.
    EXPECT_EQ(b.substr(32, 32), std::string("DATA\0\0\0\0\0\0\0D\0\0\0\0\x08", 17) + std::string(15, '\0'));
    EXPECT_EQ(b.substr(64 + 32, 11), std::string("NOMEORIG\0\0\0", 11));
    EXPECT_EQ(b.substr(288, 3), std::string("\x0D\0\x1A", 3));
    // Byte for byte what the other program wrote, apart from the date and count.
    const std::string other = store_test::readFile(store_test::sharedFixture("recado.DBF"));
    // Starting at byte 8 skips the date and count; 8 + 282 = 290 reaches the end of the header.
    EXPECT_EQ(b.substr(8, 282), other.substr(8, 282));

    // With true as third argument an existing file is kept and the call returns false; without it
    // the file is replaced, here by one of 99 bytes.
    EXPECT_FALSE(createTable(path, store_test::recadoFields(), true));
    EXPECT_EQ(store_test::readFile(path), b);
    EXPECT_TRUE(createTable(path, smallFields()));
    EXPECT_EQ(store_test::readFile(path).size(), 32u + 64 + 2 + 1);
    EXPECT_THROW(createTable(dir.file("missing/x.DBF"), smallFields()), StoreError);
    // This name has 17 characters, while the name part of a descriptor has 11 bytes. The next case
    // gives a date a width of 6 instead of 8.
    EXPECT_THROW(createTable(dir.file("bad.DBF"), {{"nome_longo_demais", FieldType::Character, 5, 0}}),
                 StoreError);
    EXPECT_THROW(createTable(dir.file("bad.DBF"), {{"d", FieldType::Date, 6, 0}}), StoreError);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);  // nothing left aside
}

TEST(Table, NavigationInRecordOrder) {
    TempDir dir;
    const std::string path = makeTable(dir, 5, {1, 3, 5});
    WorkArea a;
    ASSERT_TRUE(a.open(path, OpenMode::Shared, "t"));
    EXPECT_EQ(a.alias(), "t");
    EXPECT_EQ(a.recCount(), 5u);

    // visited holds the record after goTop and after each skip, so it has one entry more than
    // skips. Hidden records don't count as steps: with 1, 3 and 5 marked, {1, 1, -1} goes 2, 4, 6
    // (the end) and back to 4. Skipping too far back stays on the first visible record and sets
    // bof.
    struct Case {
        bool hidden;
        std::vector<long> skips;  // after go top
        std::vector<RecNo> visited;
        bool eofAtEnd, bofAtEnd;
    } cases[] = {
        {false, {1, 1, 1, 1}, {1, 2, 3, 4, 5}, false, false},
        {false, {1, 1, 1, 1, 1}, {1, 2, 3, 4, 5, 6}, true, false},
        {true, {1}, {2, 4}, false, false},
        {true, {1, 1}, {2, 4, 6}, true, false},
        {true, {1, 1, -1}, {2, 4, 6, 4}, false, false},
        {true, {-1}, {2, 2}, false, true},
        {false, {3, -10}, {1, 4, 1}, false, true},
        {true, {2, 5, 1}, {2, 6, 6, 6}, true, false},
        {false, {0}, {1, 1}, false, false},
    };
    for (const Case& c : cases) {
        // The setting must be in force before goTop, because it decides the first record: 1 when
        // marked records show, 2 when they are hidden.
        HiddenGuard h(c.hidden);
        a.goTop();
        std::vector<RecNo> seen{a.recNo()};
        for (long n : c.skips) {
            a.skip(n);
            seen.push_back(a.recNo());
        }
        EXPECT_EQ(seen, c.visited);
        EXPECT_EQ(a.eof(), c.eofAtEnd);
        EXPECT_EQ(a.bof(), c.bofAtEnd);
    }
    HiddenGuard h(true);
    // Record 5 is marked, so the last visible one is 4.
    a.goBottom();
    EXPECT_EQ(a.recNo(), 4u);
    a.goTo(3);  // marked records are reachable by number
    EXPECT_FALSE(a.eof());
    EXPECT_TRUE(a.deleted());
    EXPECT_EQ(a.getC("nome"), "R3        ");
    // A number outside 1..5, 0 included, leads to the position after the last record, 5 + 1 = 6,
    // where fields read as blanks of their full width.
    for (RecNo outside : {0u, 6u, 1000u}) {
        a.goTo(outside);
        EXPECT_TRUE(a.eof());
        EXPECT_EQ(a.recNo(), 6u);
        EXPECT_EQ(a.getC("nome"), "          ");
    }
}

TEST(Table, EmptyTableIsAtEndAndBeginning) {
    TempDir dir;
    const std::string path = makeTable(dir, 0);
    WorkArea a;
    ASSERT_TRUE(a.open(path, OpenMode::Shared));
    EXPECT_TRUE(a.eof());
    EXPECT_TRUE(a.bof());
    // The end position is the count plus one, so 1 here. No record has that number, which is why
    // the lock is refused and the write throws.
    EXPECT_EQ(a.recNo(), 1u);
    a.skip(-1);
    EXPECT_TRUE(a.eof());
    EXPECT_FALSE(a.lockRecord());
    EXPECT_THROW(a.putC("nome", "x"), StoreError);
}

TEST(Table, AppendRewritesCountAndEndMark) {
    TempDir dir;
    const std::string path = makeTable(dir, 2);
    WorkArea a;
    ASSERT_TRUE(a.open(path, OpenMode::Shared));
    ASSERT_TRUE(a.append());
    EXPECT_EQ(a.recNo(), 3u);
    // In a shared table append leaves the new record locked, so putC may follow without
    // lockRecord.
    EXPECT_TRUE(a.recordLocked());
    EXPECT_EQ(a.getC("nome"), "          ");
    a.putC("nome", "NOVO");
    a.commit();
    const std::string b = store_test::readFile(path);
    const std::size_t header = 32 + 64 + 2, rl = 15;
    EXPECT_EQ(b.size(), header + 3 * rl + 1);
    EXPECT_EQ(b[4], 3);
    EXPECT_EQ(b.back(), 0x1A);
    // Record 3 starts at 98 + 2 * 15 = 128: a blank deletion flag, the name padded to 10, and four
    // blanks because num was not written.
    EXPECT_EQ(b.substr(header + 2 * rl, rl), " NOVO          ");
}

TEST(Table, SharedCountComesFromTheFileSizeAndIgnoresAPartialRecord) {
    TempDir dir;
    const std::string path = makeTable(dir, 3);
    std::string b = store_test::readFile(path);
    b.pop_back();                                 // no end mark (shared writer)
    b[4] = 9;                                     // header count wrong
    store_test::writeFile(path, b + " PARTIAL");  // a writer died mid-append
    WorkArea a;
    ASSERT_TRUE(a.open(path, OpenMode::Shared));
    // The file has 98 + 45 + 8 = 151 bytes; (151 - 98) / 15 gives 3 whole records, and the 8 stray
    // bytes are too few for a fourth.
    EXPECT_EQ(a.recCount(), 3u);
    a.goBottom();
    EXPECT_EQ(a.getC("nome"), "R3        ");
    ASSERT_TRUE(a.append());
    a.putC("nome", "R4");
    a.commit();
    EXPECT_EQ(a.recCount(), 4u);
    a.goTo(4);
    EXPECT_EQ(a.getC("nome"), "R4        ");
    // The new record took the place of the stray bytes: 98 + 60 + 1 = 159. Written after them, it
    // would not start at a multiple of 15 and would be read shifted.
    EXPECT_EQ(store_test::readFile(path).size(), 32u + 64 + 2 + 4 * 15 + 1);
}

// A header count behind the file (a writer that ended before rewriting it), ahead of it, or a last
// record cut short: shared and exclusive openings alike count the whole records the file holds, and
// no append, pack or re-index overwrites or leaves out one of them.
struct CountCase {
    const char* name;
    // Goes into byte 4, the low byte of the header's count; the other three count bytes stay zero.
    char headerCount;
    std::string tail;  // after the four whole records
    OpenMode mode;
};

// gtest calls this to show a failing case by its name instead of the raw bytes of the struct.
void PrintTo(const CountCase& c, std::ostream* os) {
    *os << c.name;
}

class HeaderCount : public ::testing::TestWithParam<CountCase> {};

TEST_P(HeaderCount, EveryOpeningCountsTheWholeRecordsAndKeepsThemAll) {
    const CountCase& c = GetParam();
    TempDir dir;
    const std::string path = makeTable(dir, 4, {2});
    const std::string index = dir.file("t1.NTX");
    {
        WorkArea a;
        ASSERT_TRUE(a.open(path, OpenMode::Exclusive));
        a.createIndex(index, "nome");
    }
    const std::string good = store_test::readFile(path), goodIndex = store_test::readFile(index);
    const std::size_t hl = 32 + 64 + 2, rl = 15;
    // Keeps 98 + 4 * 15 = 158 bytes, dropping the end mark, so that the tail alone decides what
    // follows the last whole record.
    std::string lagging = good.substr(0, hl + 4 * rl) + c.tail;
    lagging[4] = c.headerCount;
    const auto record = [&](const std::string& b, RecNo r) { return b.substr(hl + (r - 1) * rl, rl); };
    // Restores both files for each block, since the block before may have changed them. The blocks
    // have a WorkArea of their own, so the previous one is gone before its files are rewritten.
    const auto open = [&](WorkArea& a) {
        store_test::writeFile(path, lagging);
        store_test::writeFile(index, goodIndex);
        ASSERT_TRUE(a.open(path, c.mode));
        a.setIndex({index});
    };
    const auto walk = [](WorkArea& a) {
        std::vector<std::string> names;
        for (a.goTop(); !a.eof(); a.skip())
            names.push_back(a.getC("nome"));
        return names;
    };
    const std::vector<std::string> all{"R1        ", "R2        ", "R3        ", "R4        "};

    {
        SCOPED_TRACE("read");
        WorkArea a;
        open(a);
        EXPECT_EQ(a.recCount(), 4u);
        // R2 is expected although it is marked, because nothing hides marked records in this test.
        EXPECT_EQ(walk(a), all);
        EXPECT_TRUE(a.seek("R4"));
        EXPECT_EQ(a.recNo(), 4u);
        // Order 0 is plain record order, so goBottom has to find the last record from the count
        // and not from the index.
        a.setOrder(0);
        a.goBottom();
        EXPECT_EQ(a.recNo(), 4u);
    }
    {
        SCOPED_TRACE("append");
        WorkArea a;
        open(a);
        ASSERT_TRUE(a.append());
        EXPECT_EQ(a.recNo(), 5u);
        a.putC("nome", "NOVO");
        // The bytes are compared after the close, when the file must be complete: 98 + 5 * 15 + 1
        // = 174, with the count corrected to 5.
        a.close();
        const std::string b = store_test::readFile(path);
        ASSERT_EQ(b.size(), hl + 5 * rl + 1);
        for (RecNo r = 1; r <= 4; ++r)
            EXPECT_EQ(record(b, r), record(good, r)) << r;
        EXPECT_EQ(record(b, 5), " NOVO          ");
        EXPECT_EQ(b.back(), 0x1A);
        EXPECT_EQ(b[4], 5);
        // Opening again shows that the appended key reached the index file and not just the area's
        // memory.
        ASSERT_TRUE(a.open(path, c.mode));
        a.setIndex({index});
        EXPECT_TRUE(a.seek("NOVO"));
        EXPECT_EQ(a.recNo(), 5u);
    }
    // pack throws in a shared area, so this block is for the exclusive cases.
    if (c.mode == OpenMode::Exclusive) {
        SCOPED_TRACE("pack");
        WorkArea a;
        open(a);
        a.pack();
        EXPECT_EQ(walk(a), (std::vector<std::string>{"R1        ", "R3        ", "R4        "}));
        a.close();
        const std::string b = store_test::readFile(path);
        ASSERT_EQ(b.size(), hl + 3 * rl + 1);
        EXPECT_EQ(b[4], 3);
        // R4 moves up from record 4 to record 3 with its bytes unchanged.
        EXPECT_EQ(record(b, 3), record(good, 4));
    }
    {
        SCOPED_TRACE("re-index");
        WorkArea a;
        open(a);
        a.createIndex(index, "nome");
        EXPECT_EQ(walk(a), all);
        // Building an index must not touch the table, so even the wrong count and the cut record
        // are still there.
        EXPECT_EQ(store_test::readFile(path), lagging);
    }
}

// The names become part of the test names, so they must differ and use letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Tables, HeaderCount,
    ::testing::Values(CountCase{"LowerShared", 2, "\x1A", OpenMode::Shared},
                      CountCase{"LowerExclusive", 2, "\x1A", OpenMode::Exclusive},
                      CountCase{"ZeroWithoutEndMarkShared", 0, "", OpenMode::Shared},
                      CountCase{"ZeroWithoutEndMarkExclusive", 0, "", OpenMode::Exclusive},
                      CountCase{"HigherShared", 9, "\x1A", OpenMode::Shared},
                      CountCase{"HigherExclusive", 9, "\x1A", OpenMode::Exclusive},
                      CountCase{"PartialLastRecordShared", 5, " PART", OpenMode::Shared},
                      CountCase{"PartialLastRecordExclusive", 5, " PART", OpenMode::Exclusive}),
    [](const ::testing::TestParamInfo<CountCase>& i) { return std::string(i.param.name); });

// The deletion flag as other xBase programs read it: "*", and "D" (their mark of a deleted record in
// an encrypted table), mark a record deleted; a blank, "E" (encrypted, not deleted) or any other
// byte does not. Reads, hidden records, seeks and pack agree; an index holds every record.
TEST(Table, DeletionFlagsReadAsOtherProgramsReadThem) {
    TempDir dir;
    const std::string path = makeTable(dir, 6);
    // The braces list single characters, so the zero byte counts as one and size() is 6; a plain
    // literal would end at it.
    const std::string flags{' ', '*', 'D', 'E', '\0', 'd'};
    const std::vector<bool> deleted{false, true, true, false, false, false};
    const std::size_t hl = 32 + 64 + 2, rl = 15;
    std::string b = store_test::readFile(path);
    for (std::size_t i = 0; i < flags.size(); ++i)
        b[hl + i * rl] = flags[i];
    store_test::writeFile(path, b);

    WorkArea a;
    ASSERT_TRUE(a.open(path, OpenMode::Exclusive));
    for (RecNo r = 1; r <= 6; ++r) {
        a.goTo(r);
        EXPECT_EQ(a.deleted(), deleted[r - 1]) << "flag " << int(flags[r - 1]);
    }
    a.createIndex(dir.file("t1.NTX"), "nome");
    std::vector<RecNo> all;
    for (a.goTop(); !a.eof(); a.skip())
        all.push_back(a.recNo());
    EXPECT_EQ(all, (std::vector<RecNo>{1, 2, 3, 4, 5, 6}));
    {
        HiddenGuard h(true);
        // Skipping marked records must work the same by record number (0) and through the index
        // (1), which still holds the keys of 2 and 3.
        for (int order : {0, 1}) {
            a.setOrder(order);
            std::vector<RecNo> seen;
            for (a.goTop(); !a.eof(); a.skip())
                seen.push_back(a.recNo());
            EXPECT_EQ(seen, (std::vector<RecNo>{1, 4, 5, 6})) << "order " << order;
        }
        // The loop ended with order 1 in charge, which the seeks rely on. R3 carries "D" and is
        // hidden, R4 carries "E" and is found.
        EXPECT_FALSE(a.seek("R3"));
        EXPECT_TRUE(a.seek("R4"));
    }
    a.pack();
    a.close();
    const std::string packed = store_test::readFile(path);
    ASSERT_EQ(packed.size(), hl + 4 * rl + 1);
    for (std::size_t i = 0; i < 4; ++i) {
        // Zero-based positions of the records kept, 1, 4, 5 and 6; even the unusual flag bytes
        // must be copied unchanged.
        const std::size_t from = std::vector<std::size_t>{0, 3, 4, 5}[i];
        EXPECT_EQ(packed.substr(hl + i * rl, rl), b.substr(hl + from * rl, rl)) << "kept as stored";
    }
}

TEST(Table, SharedWritesNeedThisAreasLock) {
    TempDir dir;
    const std::string path = makeTable(dir, 3);
    WorkArea a;
    ASSERT_TRUE(a.open(path, OpenMode::Shared));
    a.goTo(2);
    EXPECT_FALSE(a.recordLocked());
    EXPECT_THROW(a.putC("nome", "X"), StoreError);
    EXPECT_THROW(a.putN("num", 1), StoreError);
    EXPECT_THROW(a.putD("nome", ""), StoreError);
    EXPECT_THROW(a.markDeleted(), StoreError);
    ASSERT_TRUE(a.lockRecord());
    a.putC("nome", "X");
    a.markDeleted();
    a.goTo(3);  // another record: its lock is not held
    EXPECT_THROW(a.putC("nome", "Y"), StoreError);
    ASSERT_TRUE(a.lockRecord());  // releases the lock of record 2
    // Locking record 3 gave up the lock on 2, but the value and the mark written under that lock
    // remain.
    a.goTo(2);
    EXPECT_FALSE(a.recordLocked());
    EXPECT_TRUE(a.deleted());
    EXPECT_EQ(a.getC("nome"), "X         ");
    a.unlock();
    ASSERT_TRUE(a.lockFile());
    a.goTo(1);
    a.putC("nome", "Z");  // the file lock covers every record
    // unlock gives up the file lock too, so the write allowed a moment ago now throws.
    a.unlock();
    EXPECT_THROW(a.putC("nome", "W"), StoreError);

    WorkArea x;  // exclusive: always granted, nothing to lock
    // The shared opening has to end first, or the exclusive one would be refused.
    a.close();
    ASSERT_TRUE(x.open(path, OpenMode::Exclusive));
    x.goTo(1);
    EXPECT_TRUE(x.recordLocked());
    x.putC("nome", "W");
    EXPECT_EQ(x.getC("nome"), "W         ");
}

// The caller's between() runs during a pack and an index build, which write what they write without it.
TEST(Table, PackAndIndexBuildLetTheCallerInBetweenAndWriteTheSameFiles) {
    TempDir plain;
    TempDir watched;
    std::vector<std::string> written;
    int calls = 0;
    // The plain directory comes first and passes an empty function, so calls is still 0 when the
    // watched pass begins.
    for (const TempDir* dir : {&plain, &watched}) {
        const std::string path = makeTable(*dir, 40, {2, 3, 17, 40});
        const std::function<void()> between =
            dir == &watched ? std::function<void()>([&calls] { ++calls; }) : std::function<void()>();
        WorkArea a;
        ASSERT_TRUE(a.open(path, OpenMode::Exclusive));
        a.pack(between);
        const int afterPack = calls;
        a.createIndex(dir->file("t1.NTX"), "nome", between);
        if (dir == &watched) {
            EXPECT_GE(afterPack, 1) << "during the pack";
            EXPECT_GE(calls - afterPack, 4) << "after each step of the index build";
        }
        a.close();
        written.push_back(store_test::readFile(path) + store_test::readFile(dir->file("t1.NTX")));
    }
    EXPECT_EQ(written[0], written[1]);
}

TEST(Table, PackAndZapNeedExclusiveUse) {
    TempDir dir;
    const std::string path = makeTable(dir, 6, {2, 3, 6});
    {
        WorkArea s;
        ASSERT_TRUE(s.open(path, OpenMode::Shared));
        EXPECT_THROW(s.pack(), StoreError);
        EXPECT_THROW(s.zap(), StoreError);
    }
    WorkArea a;
    ASSERT_TRUE(a.open(path, OpenMode::Exclusive));
    a.createIndex(dir.file("t1.NTX"), "nome");
    a.pack();
    EXPECT_EQ(a.recCount(), 3u);
    std::vector<std::string> names;
    for (a.goTop(); !a.eof(); a.skip())
        names.push_back(a.getC("nome"));
    EXPECT_EQ(names, (std::vector<std::string>{"R1        ", "R4        ", "R5        "}));
    a.setOrder(1);
    EXPECT_TRUE(a.seek("R5"));
    // Packing renumbers the records: R1, R4 and R5 become 1, 2 and 3. The index must follow, since
    // its old entry for R5 pointed to record 5.
    EXPECT_EQ(a.recNo(), 3u);
    a.close();
    const std::string b = store_test::readFile(path);
    EXPECT_EQ(b.size(), 32u + 64 + 2 + 3 * 15 + 1);
    EXPECT_EQ(b[4], 3);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 2);  // no aside files

    ASSERT_TRUE(a.open(path, OpenMode::Exclusive));
    a.setIndex({dir.file("t1.NTX")});
    // zap empties the index along with the table; a leftover key would let the seek for R1
    // succeed. The append afterwards shows that both still accept records.
    a.zap();
    EXPECT_EQ(a.recCount(), 0u);
    EXPECT_TRUE(a.eof());
    EXPECT_FALSE(a.seek("R1"));
    ASSERT_TRUE(a.append());
    a.putC("nome", "NOVO");
    EXPECT_TRUE(a.seek("NOVO"));
    a.close();
    EXPECT_EQ(store_test::readFile(path).size(), 32u + 64 + 2 + 15 + 1);
}

// Another xBase program that opens the table after a crash right after the packed file took its
// place must find the packed file on disk, carrying its own record count.
TEST(Table, APackedFileReachesTheDiskWithItsOwnCountBeforeItReplacesTheTable) {
    TempDir dir;
    const std::string path = makeTable(dir, 6, {2, 3, 6});
    WorkArea a;
    ASSERT_TRUE(a.open(path, OpenMode::Exclusive));
    std::vector<std::string> events;
    std::string replacing;  // the packed file as it stands when it is renamed over the table
    {
        // The rename event must come before the file moves, because the callback reads it under
        // its aside name to capture what is about to replace the table.
        const OsFile::ScopedFileEvents recorder([&](OsFile::Event e, const std::string& file) {
            if (e == OsFile::Event::Rename) {
                events.push_back("rename " + file);
                replacing = store_test::readFile(file);
            } else {
                events.push_back("sync " + file);
            }
        });
        a.pack();
    }
    const auto rename = std::find_if(events.begin(), events.end(),
                                     [](const std::string& e) { return e.starts_with("rename "); });
    ASSERT_NE(rename, events.end());
    const std::string aside = rename->substr(std::string("rename ").size());
    EXPECT_NE(aside, path);
    // The search stops at the rename, so a sync that came only afterwards would not satisfy it.
    EXPECT_NE(std::find(events.begin(), rename, "sync " + aside), rename)
        << "the packed file is synced before it replaces the table";
    ASSERT_EQ(replacing.size(), 32u + 64 + 2 + 3 * 15 + 1);
    EXPECT_EQ(replacing.substr(4, 4), std::string("\x03\0\0\0", 4)) << "the header's record count";
    // The records were complete at the moment of the rename: they equal those in the finished
    // table.
    EXPECT_EQ(replacing.substr(32 + 64 + 2, 3 * 15), store_test::readFile(path).substr(32 + 64 + 2, 3 * 15));
}

// A disk that fills up while a pack or an index is written aside: the error, the files as they were
// and nothing left beside them.
TEST(Table, PackAndIndexFailingMidWayLeaveTheFilesAsTheyWere) {
    TempDir dir;
    const std::string path = makeTable(dir, 300, {5, 6});
    const std::string index = dir.file("t1.NTX");
    {
        WorkArea a;
        ASSERT_TRUE(a.open(path, OpenMode::Exclusive));
        a.createIndex(index, "nome");
    }
    const std::string table0 = store_test::readFile(path), index0 = store_test::readFile(index);
    // The size limit holds for a whole process, so a child takes it and the test run stays
    // unlimited. With SIGXFSZ ignored, a write past 2048 bytes returns an error instead of killing
    // the child. _exit skips destructors, so the child's copy of TempDir does nothing to the
    // directory.
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{2048, 2048};  // below both files
        ::setrlimit(RLIMIT_FSIZE, &limit);
        // Bits tell the parent what went wrong: 1 when pack succeeded, 2 when the index build did,
        // 4 when the old data can't be used. A status of 3 means that neither call failed; 10
        // means the table didn't open.
        int code = 0;
        WorkArea a;
        if (!a.open(path, OpenMode::Exclusive))
            ::_exit(10);
        a.setIndex({index});
        try {
            a.pack();
            code |= 1;
        } catch (const StoreError&) {
        }
        try {
            a.createIndex(index, "nome");
            code |= 2;
        } catch (const StoreError&) {
        }
        // The old index is opened again after both failures; finding R300 at record 300 shows that
        // it still matches the table.
        a.setIndex({index});
        if (a.recCount() != 300 || !a.seek("R300") || a.recNo() != 300)
            code |= 4;
        ::_exit(code);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    // False when a signal ended the child, in which case there is no exit status to read.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(store_test::readFile(path), table0);
    EXPECT_EQ(store_test::readFile(index), index0);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 2);
}

TEST(Table, DamagedOrMissingFilesRaiseTheStoreError) {
    TempDir dir;
    WorkArea a;
    try {
        a.open(dir.file("nothing.DBF"), OpenMode::Shared);
        FAIL();
    } catch (const StoreError& e) {
        EXPECT_EQ(e.file(), dir.file("nothing.DBF"));
        EXPECT_FALSE(e.cause().empty());
    }
    EXPECT_FALSE(a.isOpen());
    const std::string path = makeTable(dir, 2);
    const std::string good = store_test::readFile(path);
    // Each case changes one byte of a good file: the version byte, either half of the header
    // length, the record length (32 instead of 15), the first field's type, its width, and the
    // 0x0D that ends the descriptors. For example, 0x7F at byte 9 gives a header of 0x7F62 = 32610
    // bytes in a file of 129.
    struct Case {
        std::size_t at;
        char byte;
    } cases[] = {{0, 0x30}, {8, 0x10}, {9, 0x7F}, {10, 0x20}, {32 + 11, 'M'}, {32 + 16, 0}, {32 + 64, ' '}};
    for (const Case& c : cases) {
        std::string bad = good;
        bad[c.at] = c.byte;
        store_test::writeFile(path, bad);
        EXPECT_THROW(a.open(path, OpenMode::Shared), StoreError) << c.at;
        EXPECT_FALSE(a.isOpen());
    }
    // 20 bytes don't even hold the fixed 32-byte part of the header.
    store_test::writeFile(path, good.substr(0, 20));
    EXPECT_THROW(a.open(path, OpenMode::Shared), StoreError);
}

TEST(Table, WorkspaceFindsAreasByAlias) {
    TempDir dir;
    const std::string path = makeTable(dir, 2);
    Workspace ws;
    WorkArea* a = ws.use("Agenda", path, OpenMode::Shared);
    ASSERT_NE(a, nullptr);
    // An alias is found in upper or lower case. For an unknown one find returns nullptr, while get
    // throws.
    EXPECT_EQ(ws.find("AGENDA"), a);
    EXPECT_EQ(&ws.get("agenda"), a);
    EXPECT_EQ(ws.find("outro"), nullptr);
    EXPECT_THROW(ws.get("outro"), StoreError);
    WorkArea* x = ws.use("excl", path, OpenMode::Exclusive);  // refused: the file is open shared
    EXPECT_EQ(x, nullptr);
    EXPECT_EQ(ws.find("excl"), nullptr);
    ws.close("agenda");
    EXPECT_EQ(ws.find("agenda"), nullptr);
    // Closing the alias ended the shared use of the file, so the request refused above is now
    // granted.
    ASSERT_NE(ws.use("excl", path, OpenMode::Exclusive), nullptr);
    ws.closeAll();
    EXPECT_EQ(ws.find("excl"), nullptr);
}

}  // namespace
