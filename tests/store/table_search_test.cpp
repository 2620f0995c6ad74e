// Finding the records that hold a text, read on several threads: the same records in the same order
// as a walk of the area, through the mapping and through plain reads.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <stdexcept>
#include <thread>

#include "store/os_file.h"
#include "store/table_search.h"
#include "store/work_area.h"
#include "store_test_util.h"

using namespace store;
using store_test::HiddenGuard;
using store_test::TempDir;

namespace {

// A one-thread walk of the area in its active order, testing each record as it stands on it.
std::vector<RecNo> walkFinding(WorkArea& a, const std::vector<int>& fields, std::string_view text) {
    std::vector<RecNo> found;
    for (a.goTop(); !a.eof(); a.skip()) {
        if (std::any_of(fields.begin(), fields.end(),
                        [&](int f) { return a.fieldView(f).find(text) != std::string_view::npos; }))
            found.push_back(a.recNo());
    }
    return found;
}

std::uint32_t le32(const std::string& b, std::size_t at) {
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < 4; ++i)
        v |= static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + i])) << (8 * i);
    return v;
}

// Where each item of the NTX tree below `page` keeps its record number, with its key, in key order.
void itemsInOrder(const std::string& ntx, std::uint32_t page,
                  std::vector<std::pair<std::size_t, std::string>>& out) {
    const std::size_t keySize = le32(ntx, 14) & 0xFFFF;
    const std::size_t n = le32(ntx, page) & 0xFFFF;
    for (std::size_t i = 0; i <= n; ++i) {
        const std::size_t item = page + (le32(ntx, page + 2 + 2 * i) & 0xFFFF);
        if (const std::uint32_t child = le32(ntx, item); child != 0)
            itemsInOrder(ntx, child, out);
        if (i < n)
            out.emplace_back(item + 4, ntx.substr(item + 8, keySize));
    }
}

// Reverses, in the index file, the order of the records under `key`: as another program may
// list equal keys.
void reverseEqualKeys(const std::string& index, const std::string& key) {
    std::string ntx = store_test::readFile(index);
    std::vector<std::pair<std::size_t, std::string>> items;
    itemsInOrder(ntx, le32(ntx, 4), items);
    std::vector<std::size_t> at;
    for (const auto& [where, itemKey] : items) {
        if (itemKey == store_test::padded(key, itemKey.size()))
            at.push_back(where);
    }
    ASSERT_GE(at.size(), 2u);
    for (std::size_t i = 0, j = at.size() - 1; i < j; ++i, --j) {
        for (std::size_t b = 0; b < 4; ++b)
            std::swap(ntx[at[i] + b], ntx[at[j] + b]);
    }
    store_test::writeFile(index, ntx);
}

// The contacts written by another program (equal names among them, some records deleted), read
// through the mapping or with plain reads.
class TableSearch : public ::testing::TestWithParam<bool> {
  protected:
    void SetUp() override {
        OsFile::setMapping(mapped() ? OsFile::Mapping::Always : OsFile::Mapping::Never);
        table = store_test::copyFixture(dir, "agenda.DBF");
        index = store_test::copyFixture(dir, "agenda1.NTX");
    }
    void TearDown() override { OsFile::setMapping(OsFile::Mapping::AfterManyReads); }
    bool mapped() const { return GetParam(); }

    TempDir dir;
    std::string table, index;
};

TEST_P(TableSearch, FindsWhatAWalkFindsInItsOrderEqualKeysAsTheIndexListsThem) {
    const std::string alvaroLima =
        "\xC1"
        "LVARO LIMA";
    reverseEqualKeys(index, alvaroLima);
    // Other programs' mark of a deleted record in an encrypted table, on the first record.
    std::string bytes = store_test::readFile(table);
    bytes[866] = 'D';
    store_test::writeFile(table, bytes);
    const ScanBlockRecords blocks(5);
    for (const bool hidden : {true, false}) {
        const HiddenGuard h(hidden);
        WorkArea a;
        ASSERT_TRUE(a.open(table, OpenMode::Shared));
        a.setIndex({index});
        const int name = a.fieldIndex("un_nometel");
        // The last field ends the record: nothing past it may be read.
        const std::vector<int> nameAndLast{name, a.fieldIndex("un_observ2")};
        std::vector<RecNo> reversed = walkFinding(a, {name}, alvaroLima);
        ASSERT_EQ(reversed.size(), 3u);
        EXPECT_GT(reversed.front(), reversed.back());
        for (const int order : {1, 0}) {
            a.setOrder(order);
            for (const std::string& text : {alvaroLima, std::string("A"), std::string("SANTOS"),
                                            std::string("\xC7\xC3O"), std::string("NOBODY")}) {
                SCOPED_TRACE("hidden " + std::to_string(hidden) + ", order " + std::to_string(order) + ", " +
                             text);
                a.goTop();
                const RecNo top = a.recNo();
                const std::vector<RecNo> found = a.findContaining({name}, text);
                EXPECT_EQ(a.recNo(), top);
                EXPECT_EQ(found, walkFinding(a, {name}, text));
                EXPECT_EQ(a.findContaining(nameAndLast, text), walkFinding(a, nameAndLast, text));
            }
        }
    }
}

TEST_P(TableSearch, ATableCutShortByAnotherProgramGivesTheRecordsLeft) {
    const HiddenGuard h(true);
    WorkArea a;
    ASSERT_TRUE(a.open(table, OpenMode::Exclusive));  // keeps the count it had at opening
    const int name = a.fieldIndex("un_nometel");
    const std::vector<RecNo> all = a.findContaining({name}, "A");
    ASSERT_GT(all.back(), 200u);
    const off_t header = 866;
    const off_t record = 598;
    ASSERT_EQ(::truncate(table.c_str(), header + 100 * record + 10), 0);
    std::vector<RecNo> left;
    for (const RecNo r : all) {
        if (r <= 100)
            left.push_back(r);
    }
    const ScanBlockRecords blocks(7);
    EXPECT_EQ(a.findContaining({name}, "A"), left);
}

TEST_P(TableSearch, BetweenBlocksTheCallingThreadRunsItsWorkAndItsFailureEndsTheSearch) {
    const HiddenGuard h(true);
    WorkArea a;
    ASSERT_TRUE(a.open(table, OpenMode::Shared));
    a.setIndex({index});
    const int name = a.fieldIndex("un_nometel");
    const ScanBlockRecords blocks(3);
    int calls = 0;
    bool elsewhere = false;
    const std::thread::id caller = std::this_thread::get_id();
    const std::vector<RecNo> found = a.findContaining({name}, "A", [&] {
        ++calls;
        elsewhere = elsewhere || std::this_thread::get_id() != caller;
    });
    EXPECT_GE(calls, 1);
    EXPECT_FALSE(elsewhere);
    EXPECT_EQ(found, walkFinding(a, {name}, "A"));
    EXPECT_THROW(a.findContaining({name}, "A", [] { throw std::runtime_error("stop"); }), std::runtime_error);
    EXPECT_THROW(a.findContaining({name, 99}, "A"), StoreError);
}

// A table of `names` with an index on them, written by this program.
void writeNames(const std::string& table, const std::string& index, const std::vector<std::string>& names) {
    ASSERT_TRUE(createTable(table, {{"nome", FieldType::Character, 10, 0}}));
    WorkArea w;
    ASSERT_TRUE(w.open(table, OpenMode::Exclusive));
    for (const std::string& n : names) {
        ASSERT_TRUE(w.append());
        w.putC("nome", n);
    }
    w.createIndex(index, "nome");
}

// Another program's index that lists exactly two equal names against record order: the search gives
// them as that index lists them, whichever threads read them.
TEST_P(TableSearch, TwoEqualNamesComeAsAnotherProgramsIndexListsThem) {
    const std::string names = dir.file("nomes.DBF"), namesIndex = dir.file("nomes1.NTX");
    writeNames(names, namesIndex, {"BETO", "ANA", "CARLA", "ANA", "DORA", "ANAIS", "JOANA"});
    reverseEqualKeys(namesIndex, "ANA");
    const ScanBlockRecords blocks(2);
    WorkArea a;
    ASSERT_TRUE(a.open(names, OpenMode::Shared));
    a.setIndex({namesIndex});
    a.setOrder(1);
    const std::vector<RecNo> expected{4, 2, 6, 7};
    ASSERT_EQ(walkFinding(a, {0}, "ANA"), expected);
    EXPECT_EQ(a.findContaining({0}, "ANA"), expected);
}

// A text that ends on the last byte of its field, the whole field's text among them, is found in a
// record amid a block (read many places at once) and in one that ends a block (read byte by byte),
// in a field at the start, in the middle and at the end of the record.
TEST_P(TableSearch, ATextEndingOnItsFieldsLastByteIsFoundWhereverTheRecordLies) {
    const std::string path = dir.file("campos.DBF");
    const std::vector<FieldDef> layout{{"nome", FieldType::Character, 50, 0},
                                       {"curto", FieldType::Character, 5, 0},
                                       {"fim", FieldType::Character, 17, 0}};
    ASSERT_TRUE(createTable(path, layout));
    constexpr RecNo kRecords = 40;
    constexpr std::size_t kBlock = 20;
    const std::vector<RecNo> planted{3, 20, 21, 40};  // amid the first block, ending it, then the next
    const std::string fullName = "MARIA APARECIDA DOS SANTOS GUSMAO WANDERLEY MOURAZ";
    const std::string fullShort = "ABCDQ";
    const std::string fullEnd = "(11) 99123-4567-Y";
    ASSERT_EQ(fullName.size(), 50u);
    ASSERT_EQ(fullEnd.size(), 17u);
    {
        WorkArea w;
        ASSERT_TRUE(w.open(path, OpenMode::Exclusive));
        for (RecNo r = 1; r <= kRecords; ++r) {
            ASSERT_TRUE(w.append());
            const bool full = std::find(planted.begin(), planted.end(), r) != planted.end();
            w.putC("nome", full ? fullName : "JOAO DA SILVA");
            w.putC("curto", full ? fullShort : "ABC");
            w.putC("fim", full ? fullEnd : "(11) 3333-4444");
        }
    }
    const ScanBlockRecords blocks(kBlock);
    WorkArea a;
    ASSERT_TRUE(a.open(path, OpenMode::Shared));
    const struct {
        std::vector<int> fields;
        std::string text;
    } cases[] = {
        {{0}, fullName},  {{0}, "Z"},      {{0}, "MOURAZ"}, {{0}, fullName.substr(20)},
        {{1}, fullShort}, {{1}, "Q"},      {{1}, "DQ"},     {{2}, fullEnd},
        {{2}, "Y"},       {{2}, "4567-Y"}, {{0, 2}, "-Y"},  {{1, 2}, fullEnd.substr(1)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(a.findContaining(c.fields, c.text), planted);
    }
}

// A change put into the current record and not yet committed is what the search reads.
TEST_P(TableSearch, TheCurrentRecordsUncommittedChangeIsSearched) {
    const HiddenGuard h(true);
    WorkArea a;
    ASSERT_TRUE(a.open(table, OpenMode::Shared));
    a.setIndex({index});
    const int name = a.fieldIndex("un_nometel");
    const std::vector<RecNo> before = a.findContaining({name}, "A");
    ASSERT_GT(before.size(), 10u);
    const RecNo changed = before[before.size() / 2];
    a.goTo(changed);
    const std::string wasName = a.getRaw(name);
    ASSERT_TRUE(a.lockRecord());
    a.putC("un_nometel", "ZEBEDEU");
    const ScanBlockRecords blocks(5);
    EXPECT_EQ(a.findContaining({name}, "ZEBEDEU"), std::vector<RecNo>{changed});
    const std::vector<RecNo> withA = a.findContaining({name}, "A");
    EXPECT_EQ(std::count(withA.begin(), withA.end(), changed), 0) << wasName;
    a.unlock();
}

// Every reading thread ends before the calling thread first waits for them: the work between blocks
// still runs, once at least.
TEST_P(TableSearch, TheWorkBetweenBlocksRunsEvenWhenEveryReaderEndsFirst) {
    const HiddenGuard h(true);
    WorkArea a;
    ASSERT_TRUE(a.open(table, OpenMode::Shared));
    const int name = a.fieldIndex("un_nometel");
    const ScanBlockRecords blocks(7);
    const ScanReadersEndFirst late;
    int calls = 0;
    const std::vector<RecNo> found = a.findContaining({name}, "A", [&] { ++calls; });
    EXPECT_GE(calls, 1);
    EXPECT_EQ(found, walkFinding(a, {name}, "A"));
}

INSTANTIATE_TEST_SUITE_P(Reads, TableSearch, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& param) {
                             return param.param ? "Mapped" : "PlainReads";
                         });

}  // namespace
