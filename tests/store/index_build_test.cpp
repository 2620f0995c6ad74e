// The parallel index build against the one-thread builder, byte for byte, and a pack that is
// killed halfway.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "store/dbf_table.h"
#include "store/key_order.h"
#include "store/ntx_build.h"
#include "store/ntx_index.h"
#include "store/work_area.h"
#include "store_test_util.h"

using namespace store_test;

namespace {

// Where a field lies inside a whole record. The offset counts from the deletion flag at byte 0, so
// the first field starts at 1.
struct Column {
    std::size_t offset;
    std::size_t width;
};

// A table written directly: header as the store creates it, then `records` (whole records with
// their deletion flag), then the end mark.
void writeTable(const std::string& path, const std::vector<store::FieldDef>& fields,
                const std::vector<std::string>& records) {
    // ASSERT_TRUE returns from this function alone, so a failed create marks the test as failed
    // but the caller still runs on.
    ASSERT_TRUE(store::createTable(path, fields));
    std::string bytes = readFile(path);
    bytes.pop_back();  // the end mark
    const auto count = static_cast<std::uint32_t>(records.size());
    // The record count sits in bytes 4 to 7, lowest byte first: 70000 is 0x00011170 and is stored
    // as 70 11 01 00. The created header counts no records, so without this patch the appended
    // ones would not be counted.
    for (int i = 0; i < 4; ++i)
        bytes[4 + static_cast<std::size_t>(i)] = static_cast<char>((count >> (8 * i)) & 0xFF);
    for (const std::string& r : records)
        bytes += r;
    bytes.push_back(0x1A);
    writeFile(path, bytes);
}

// Starts at 1 for the deletion flag. Fields of widths 8 and 5 give a record of 14 bytes.
std::size_t recordLength(const std::vector<store::FieldDef>& fields) {
    std::size_t n = 1;
    for (const auto& f : fields)
        n += static_cast<std::size_t>(f.width);
    return n;
}

// Adds up the widths before the named field: with widths 8 and 5 the fields start at 1 and 9. An
// unknown name gives width 0, so put() then copies nothing and the record stays blank.
Column column(const std::vector<store::FieldDef>& fields, const std::string& name) {
    std::size_t at = 1;
    for (const auto& f : fields) {
        if (f.name == name)
            return {at, static_cast<std::size_t>(f.width)};
        at += static_cast<std::size_t>(f.width);
    }
    return {0, 0};
}

// Overwrites in place and never changes the record's length. A longer value is cut at the field's
// width; a shorter one leaves the blanks that the record was filled with.
void put(std::string& record, Column c, const std::string& value) {
    std::memcpy(&record[c.offset], value.data(), std::min(c.width, value.size()));
}

// Names in Windows-1252 capitals, accented letters, blanks and a few lower-case and odd bytes;
// drawn from a small pool so that many repeat.
std::string randomName(std::mt19937& rng) {
    // GON\xC7 and ALVES are two literals because a hex escape takes every hex digit that follows
    // it, and the A would be read as part of the escape.
    static const char* const kParts[] = {"JOS\xC9",
                                         "JO\xC3O",
                                         "MARIA",
                                         "\xC2NGELA",
                                         "\xC9RICA",
                                         "ANA",
                                         "CONCEI\xC7\xC3O",
                                         "SILVA",
                                         "ARA\xDAJO",
                                         "GON\xC7"
                                         "ALVES",
                                         "ana",
                                         "\xD1",
                                         "0",
                                         "ZULMIRA",
                                         "\xFF",
                                         "-",
                                         "  "};
    std::string n;
    const int parts = 1 + static_cast<int>(rng() % 4);
    for (int i = 0; i < parts; ++i) {
        if (i > 0)
            n += ' ';
        n += kParts[rng() % std::size(kParts)];
    }
    if (rng() % 3 == 0)
        n += " " + std::to_string(rng() % 50);
    return n;
}

// The fixed seed makes the same table on every run. About one record in deletedEvery is marked
// deleted; 0 marks none and also draws no random number for it.
std::vector<std::string> contacts(std::size_t count, unsigned seed, int deletedEvery) {
    const auto fields = agendaFields();
    const Column name = column(fields, "un_nometel");
    std::mt19937 rng(seed);
    std::vector<std::string> records;
    records.reserve(count);
    for (std::size_t r = 0; r < count; ++r) {
        std::string rec(recordLength(fields), ' ');
        if (deletedEvery > 0 && rng() % static_cast<unsigned>(deletedEvery) == 0)
            rec[0] = '*';
        put(rec, name, randomName(rng));
        records.push_back(std::move(rec));
    }
    return records;
}

// About one message in seven keeps a blank date. The others fall in months 10 to 12 and days 10 to
// 27, so each part has two digits without padding and the date fills eight bytes.
std::vector<std::string> messages(std::size_t count, unsigned seed) {
    const auto fields = recadoFields();
    const Column data = column(fields, "data"), hora = column(fields, "hora");
    std::mt19937 rng(seed);
    std::vector<std::string> records;
    for (std::size_t r = 0; r < count; ++r) {
        std::string rec(recordLength(fields), ' ');
        if (rng() % 7 != 0)
            put(rec, data, "2026" + std::to_string(10 + rng() % 3) + std::to_string(10 + rng() % 18));
        // Five characters such as 23:59 and the closing zero, which put() does not copy.
        char hh[6];
        std::snprintf(hh, sizeof hh, "%02u:%02u", static_cast<unsigned>(rng() % 24),
                      static_cast<unsigned>(rng() % 60));
        put(rec, hora, hh);
        records.push_back(std::move(rec));
    }
    return records;
}

// Builds the index with both builders and gives their bytes.
std::pair<std::string, std::string> bothBuilds(const TempDir& dir, const std::vector<store::FieldDef>& fields,
                                               const std::vector<std::string>& records,
                                               const std::string& key) {
    // Both builders read the same open table, so a difference in the two files can come only from
    // the builders. The checks here are EXPECT because ASSERT needs a function that returns void.
    const std::string table = dir.file("t.dbf");
    writeTable(table, fields, records);
    store::DbfTable t;
    EXPECT_TRUE(t.open(table, store::OpenMode::Exclusive));
    store::NtxIndex::build(dir.file("reference.ntx"), t, key, false);
    store::buildIndexFile(dir.file("parallel.ntx"), t, key, false);
    return {readFile(dir.file("reference.ntx")), readFile(dir.file("parallel.ntx"))};
}

}  // namespace

TEST(ParallelIndexBuild, WritesTheSameBytesAsTheOneThreadBuilderForContactTables) {
    // Sizes around full pages and full trees of a 50-byte key (16 keys a page), and large
    // tables that take the many-thread paths.
    const std::size_t sizes[] = {0, 1, 2, 15, 16, 17, 288, 289, 4912, 4913, 10000, 83521, 200003};
    unsigned seed = 1;
    for (const std::size_t n : sizes) {
        SCOPED_TRACE("contacts: " + std::to_string(n));
        TempDir dir;
        const auto [reference, parallel] =
            bothBuilds(dir, agendaFields(), contacts(n, seed++, 9), "un_nometel");
        // Two empty strings would compare equal, so the reference must hold something before the
        // comparison means anything.
        ASSERT_FALSE(reference.empty());
        EXPECT_TRUE(reference == parallel);
    }
}

TEST(ParallelIndexBuild, WritesTheSameBytesForDateAndTimeKeysAndAllEqualKeys) {
    // One seed serves all three sizes, so the shorter tables are the beginnings of the longest
    // one.
    for (const std::size_t n : {std::size_t{3}, std::size_t{5000}, std::size_t{150001}}) {
        SCOPED_TRACE("messages: " + std::to_string(n));
        TempDir dir;
        const auto [reference, parallel] =
            bothBuilds(dir, recadoFields(), messages(n, 7), "DTOS(data) + hora");
        EXPECT_TRUE(reference == parallel);
    }
    // With one name in all 100000 records the key decides nothing, and the order rests on the
    // record number alone. A parallel build that joined its parts in another order would show
    // here.
    TempDir dir;
    std::vector<std::string> same(100000, std::string(recordLength(agendaFields()), ' '));
    for (std::string& r : same)
        put(r, column(agendaFields(), "un_nometel"), "MESMO NOME");
    const auto [reference, parallel] = bothBuilds(dir, agendaFields(), same, "un_nometel");
    EXPECT_TRUE(reference == parallel);
}

// Checks the order directly instead of against the other builder, so a mistake shared by both
// would still be seen.
TEST(ParallelIndexBuild, TheBuiltIndexWalksEveryRecordInKeyOrder) {
    TempDir dir;
    writeTable(dir.file("agenda.dbf"), agendaFields(), contacts(120000, 3, 5));
    store::WorkArea a;
    ASSERT_TRUE(a.open(dir.file("agenda.dbf"), store::OpenMode::Exclusive));
    a.createIndex(dir.file("agenda1.ntx"), "un_nometel");
    // About one contact in five is marked deleted. They must be shown, or the walk would not reach
    // the full 120000.
    HiddenGuard shown(false);
    std::size_t seen = 0;
    std::string previous;
    store::RecNo previousRec = 0;
    for (a.goTop(); !a.eof(); a.skip()) {
        const std::string key = a.currentKey();
        if (seen > 0) {
            const int c = store::compareKeys(previous, key);
            // Strictly rising by key and then by record number, so no record can come twice.
            // Together with the final count this proves that each record is in the index once.
            ASSERT_TRUE(c < 0 || (c == 0 && previousRec < a.recNo())) << seen;
        }
        previous = key;
        previousRec = a.recNo();
        ++seen;
    }
    EXPECT_EQ(seen, 120000u);
}

TEST(ParallelIndexBuild, ATableCutShortGivesTheErrorAndLeavesTheOldIndex) {
    TempDir dir;
    const std::string table = dir.file("agenda.dbf");
    writeTable(table, agendaFields(), contacts(70000, 4, 0));
    {
        // This block closes the table before it is opened again below for exclusive use.
        store::DbfTable t;
        ASSERT_TRUE(t.open(table, store::OpenMode::Exclusive));
        store::buildIndexFile(dir.file("agenda1.ntx"), t, "un_nometel", false);
    }
    const std::string before = readFile(dir.file("agenda1.ntx"));
    store::DbfTable t;
    ASSERT_TRUE(t.open(table, store::OpenMode::Exclusive));
    // Cut only after the open, while the header still counts 70000 records. The build therefore
    // meets the missing records while it reads, not when the table is opened.
    std::filesystem::resize_file(table, std::filesystem::file_size(table) - 5000);
    EXPECT_THROW(store::buildIndexFile(dir.file("agenda1.ntx"), t, "un_nometel", false), store::StoreError);
    EXPECT_EQ(readFile(dir.file("agenda1.ntx")), before);
    std::size_t files = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
        (void)e;
        ++files;
    }
    // The two files are the table and the old index.
    EXPECT_EQ(files, 2u);  // no file left aside
}

TEST(PackKilled, APackKilledHalfwayLeavesTheOldTableWhole) {
    TempDir dir;
    const std::string table = dir.file("agenda.dbf");
    const std::vector<std::string> records = contacts(30000, 5, 3);
    writeTable(table, agendaFields(), records);
    const std::string before = readFile(table);
    // Takes the end mark and all the records off the old file, which leaves the header; the loop
    // then adds the records that are not marked deleted.
    std::string live = before.substr(0, before.size() - 1 - records.size() * recordLength(agendaFields()));
    for (const std::string& r : records)
        if (r[0] != '*')
            live += r;

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child leaves through _exit, so it runs no destructors and no exit handlers of the test
    // program it was copied from. Status 2 tells a failed open from a finished pack.
    if (child == 0) {
        store::WorkArea a;
        if (!a.open(table, store::OpenMode::Exclusive))
            ::_exit(2);
        a.pack();
        ::_exit(0);
    }
    // Killed as soon as the file written aside has grown.
    bool aside = false;
    // Looks at the directory again and again without sleeping, to catch the pack while it is still
    // writing. The limit ends the loop if no .tmp file with content ever appears.
    for (int i = 0; i < 200000 && !aside; ++i) {
        for (const auto& e : std::filesystem::directory_iterator(dir.path()))
            if (e.path().extension() == ".tmp" && std::filesystem::file_size(e.path()) > 0)
                aside = true;
    }
    ::kill(child, SIGKILL);
    // The child is killed and waited for before anything is asserted, so a failed check leaves no
    // process behind. If it had already ended, its process number stays reserved until waitpid,
    // and the signal cannot reach another process.
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(aside) << "the pack never wrote aside";

    // The old table, unless the pack had finished: then the whole packed table.
    const std::string after = readFile(table);
    if (WIFSIGNALED(status) && after == before)
        SUCCEED();
    else
        EXPECT_TRUE(after.size() == live.size() + 1 && after.compare(32, std::string::npos, live, 32) == 0 &&
                    after.back() == 0x1A);
    // However the pack ended, the table must still open and hold records.
    store::WorkArea a;
    ASSERT_TRUE(a.open(table, store::OpenMode::Exclusive));
    EXPECT_GT(a.recCount(), 0u);
}
