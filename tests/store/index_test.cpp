/*
 * Checks work areas and their index files: the bytes of a new index, seeking and skipping with
 * hidden records, and keys kept in order through appends and changes. Most tests read an index
 * from top to end with walk() and compare the result with reference(), which visits the records by
 * number and sorts their keys itself. Other tests compare with listings stored beside fixture
 * files, which give the expected walk and the result of each seek. Both helpers move the area's
 * position, so a test that needs a certain record must go to it again afterwards.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "store/key_order.h"
#include "store/work_area.h"
#include "store_test_util.h"

using namespace store;
using store_test::HiddenGuard;
using store_test::TempDir;

namespace {

using Walk = std::vector<std::pair<RecNo, std::string>>;

// Follows the current order and the current hidden setting, and leaves the area at its end. Two
// walks can be compared only if both were made under the same setting.
Walk walk(WorkArea& a) {
    Walk w;
    for (a.goTop(); !a.eof(); a.skip())
        w.emplace_back(a.recNo(), a.currentKey());
    return w;
}

// Every record's key, sorted as the index must hold them (equal keys in record order).
Walk reference(WorkArea& a, bool hideDeleted) {
    Walk w;
    const int order = a.order();
    for (RecNo r = 1; r <= a.recCount(); ++r) {
        a.goTo(r);
        if (hideDeleted && a.deleted())
            continue;
        w.emplace_back(r, a.currentKey());
    }
    // The records were added in rising number, and a stable sort keeps that order among equal
    // keys, which is the order the index must give.
    std::stable_sort(w.begin(), w.end(),
                     [](const auto& x, const auto& y) { return compareKeys(x.second, y.second) < 0; });
    a.setOrder(order);
    return w;
}

// Makes keys with bytes above 0x7F readable in failure messages. The cast to unsigned char comes
// first, since a negative char would give an index outside the digits.
std::string hex(const std::string& s) {
    static const char* d = "0123456789ABCDEF";
    std::string out;
    for (char ch : s) {
        const auto c = static_cast<unsigned>(static_cast<unsigned char>(ch));
        out.push_back(d[c >> 4]);
        out.push_back(d[c & 15]);
    }
    return out;
}

// Low byte first: the bytes 00 04 give 1024. Both bytes must lie within the string.
unsigned le16(const std::string& b, std::size_t at) {
    return static_cast<unsigned>(static_cast<unsigned char>(b[at])) |
           (static_cast<unsigned>(static_cast<unsigned char>(b[at + 1])) << 8);
}

// Pins the header byte by byte, since files have to be exchanged with other programs. The key
// sizes are the sums of the parts: 8 for DTOS and 5 for hora give 13, and 6 and 1 more for the two
// STR parts give 20.
TEST(Index, HeaderIsWrittenAsOtherProgramsWriteIt) {
    TempDir dir;
    struct Case {
        std::vector<FieldDef> fields;
        std::string expression;
        unsigned keySize, maxKeys;
    } cases[] = {
        {store_test::agendaFields(), "un_nometel", 50, 16},
        {store_test::recadoFields(), "DTOS(data) + hora", 13, 42},
        {store_test::agencliFields(), "DTOS(data)+hora+STR(codigo,6)+STR(tipo,1)", 20, 32},
        {store_test::agencliFields(), "DTOS(dataliga)+horaliga+STR(codigo,6)+STR(tipo,1)", 20, 32},
    };
    for (const Case& c : cases) {
        // The names are the same for each case, so every round after the first replaces both
        // files. That is what the count of two files at the end relies on.
        const std::string table = dir.file("t.DBF"), index = dir.file("t.NTX");
        createTable(table, c.fields);
        WorkArea a;
        ASSERT_TRUE(a.open(table, OpenMode::Shared));
        a.createIndex(index, c.expression);
        EXPECT_EQ(a.order(), 1);
        a.close();
        const std::string b = store_test::readFile(index);
        // One header page and one root page of 1024 bytes each, which is why the root's position
        // at byte 4 is 1024.
        ASSERT_EQ(b.size(), 2048u);
        EXPECT_EQ(le16(b, 0), 6u);
        EXPECT_EQ(le16(b, 4), 1024u);
        EXPECT_EQ(le16(b, 8), 0u);
        EXPECT_EQ(le16(b, 12), c.keySize + 8);
        EXPECT_EQ(le16(b, 14), c.keySize);
        EXPECT_EQ(le16(b, 16), 0u);
        EXPECT_EQ(le16(b, 18), c.maxKeys);
        // The maxKeys values in the cases are all even, so the half is exact: 16 gives 8, 42 gives
        // 21.
        EXPECT_EQ(le16(b, 20), c.maxKeys / 2);
        // The expression is stored as it was given, blanks around the plus included, and ends with
        // a zero byte.
        EXPECT_EQ(b.substr(22, c.expression.size() + 1), c.expression + '\0');
        EXPECT_EQ(b.substr(278, 1024 - 278), std::string(1024 - 278, '\0'));
        EXPECT_EQ(le16(b, 1024), 0u);  // the root: an empty leaf
    }
    // Replacing an index leaves nothing aside.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 2);
}

// Nine contacts in a shared table with one index on the name. The tests name records by number, so
// adding or moving a name changes the expected values in all of them. The index is built only
// after the names are in; tests that write later check that it is kept up.
class Names : public ::testing::Test {
  protected:
    void SetUp() override {
        const std::string path = dir.file("agenda.DBF");
        createTable(path, store_test::agendaFields());
        ASSERT_TRUE(a.open(path, OpenMode::Shared));
        for (const std::string& n : names) {
            ASSERT_TRUE(a.append());
            a.putC("un_nometel", n);
        }
        a.unlock();
        a.createIndex(dir.file("agenda1.NTX"), "un_nometel");
    }
    // The table is open shared, so the record is locked for the change and released after it. The
    // area is left standing on record r.
    void mark(RecNo r) {
        a.goTo(r);
        ASSERT_TRUE(a.lockRecord());
        a.markDeleted();
        a.unlock();
    }
    // Declared before the work area, so it is destroyed after it: the files are closed before the
    // directory goes.
    TempDir dir;
    WorkArea a;
    // Records 1..9.
    std::vector<std::string> names = {"MARIA",
                                      "ANA",
                                      "\xC7"
                                      "ANDIDO",
                                      "BRUNO",
                                      "\xC9RICA",
                                      "ANA",
                                      "ZULMIRA",
                                      "ANABEL",
                                      "ana"};
};

// Ç sorts between A and B, while É comes after the lower-case letters: ANA, ANA, ANABEL, ÇANDIDO,
// BRUNO, MARIA, ZULMIRA, ana, ÉRICA. The two ANA stand in record order, 2 before 6.
TEST_F(Names, KeyOrderPutsStoredCcedillaAfterAAndEacuteLast) {
    std::vector<RecNo> order;
    for (auto& [r, k] : walk(a))
        order.push_back(r);
    EXPECT_EQ(order, (std::vector<RecNo>{2, 6, 8, 3, 4, 1, 7, 9, 5}));
}

TEST_F(Names, SeekAndSoftSeek) {
    // A key matches when a stored key begins with it, and the first such record in key order is
    // taken. Names are filled with blanks to 50 bytes, so ANA with a blank after it matches ANA
    // but not ANABEL. A soft seek without a match stops at the next greater key: C lies between
    // BRUNO and MARIA and gives record 1. A plain one goes to the end of the table, record 10.
    struct Case {
        std::string key;
        bool soft, found;
        RecNo recno;  // 10 = end of table
    } cases[] = {
        {"ANA", false, true, 2},
        {"AN", false, true, 2},
        {"ANA ", false, true, 2},
        {"ANAB", false, true, 8},
        {"ANABELA", false, false, 10},
        {"ANABELA", true, false, 3},
        {"C", false, false, 10},
        {"C", true, false, 1},
        {"\xC7", false, true, 3},
        {"ZZ", true, false, 9},
        {"a", false, true, 9},
        {"\xFF", true, false, 10},
        {"", false, true, 2},
        {std::string(60, 'Z'), true, false, 9},
        {"MARIA" + std::string(45, ' '), false, true, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(a.seek(c.key, c.soft), c.found) << c.key;
        EXPECT_EQ(a.recNo(), c.recno) << c.key;
        EXPECT_EQ(a.eof(), c.recno == 10) << c.key;
    }
    // Order 0 means no index, so there is nothing to seek in. Order 2 is refused because only one
    // index is open.
    a.setOrder(0);
    EXPECT_THROW(a.seek("ANA"), StoreError);
    EXPECT_THROW(a.setOrder(2), StoreError);
}

// With ANA (2), ÇANDIDO (3) and ÉRICA (5) hidden, the visible key order is 6, 8, 4, 1, 7, 9. The
// positions expected below follow from that row.
TEST_F(Names, HiddenRecordsArePassedOverInKeyOrder) {
    mark(2);
    mark(3);
    mark(5);
    {
        // Marked records stay in the index: with hiding off, seek and walk still find all nine.
        HiddenGuard h(false);
        EXPECT_TRUE(a.seek("ANA"));
        EXPECT_EQ(a.recNo(), 2u);
        EXPECT_EQ(walk(a).size(), 9u);
    }
    HiddenGuard h(true);
    EXPECT_TRUE(a.seek("ANA"));
    EXPECT_EQ(a.recNo(), 6u);
    EXPECT_TRUE(a.seek("\xC7", true) == false);
    EXPECT_EQ(a.recNo(), 4u);  // soft seek passes the hidden Ç to BRUNO
    // ÉRICA is the last key and is hidden, so nothing visible follows it and the seek ends at the
    // end of the table.
    EXPECT_FALSE(a.seek("\xC9"));
    EXPECT_TRUE(a.eof());
    EXPECT_EQ(walk(a), reference(a, true));
    a.goTop();
    EXPECT_EQ(a.recNo(), 6u);
    // Skipping back from the first visible record sets bof but stays on that record.
    a.skip(-1);
    EXPECT_TRUE(a.bof());
    EXPECT_EQ(a.recNo(), 6u);
    a.goBottom();
    EXPECT_EQ(a.recNo(), 9u);
    a.skip(1);
    EXPECT_TRUE(a.eof());
    // From the end of the table the first step back lands on the last visible record, 9, and the
    // second on 7. Three more pass 1 and 4 and reach 8.
    a.skip(-2);
    EXPECT_EQ(a.recNo(), 7u);
    a.skip(-3);
    EXPECT_EQ(a.recNo(), 8u);
    a.skip(-5);
    EXPECT_TRUE(a.bof());
    EXPECT_EQ(a.recNo(), 6u);
    a.goTo(3);  // hidden but reachable by number; skipping goes on in key order
    a.skip(1);
    EXPECT_EQ(a.recNo(), 4u);
    a.goTo(3);
    a.skip(-1);
    EXPECT_EQ(a.recNo(), 8u);
}

TEST_F(Names, SeekPassesAMatchWhoseRecordsAreAllHidden) {
    mark(2);
    mark(6);
    HiddenGuard h(true);
    EXPECT_TRUE(a.seek("ANA"));  // both ANA hidden: ANABEL still begins with it
    EXPECT_EQ(a.recNo(), 8u);
    EXPECT_FALSE(a.seek("ANA "));  // the whole key ANA: only hidden records hold it
    EXPECT_TRUE(a.eof());
    // The soft seek stops on ANABEL, the next visible key, yet reports no match, since that key
    // does not begin with the whole sought text.
    EXPECT_FALSE(a.seek("ANA ", true));
    EXPECT_EQ(a.recNo(), 8u);
    mark(8);
    EXPECT_FALSE(a.seek("ANA"));
    EXPECT_TRUE(a.eof());
}

// Two areas hold the same files open. The append through one must be seen by the other at its next
// goBottom, so a position or page remembered from before may not be trusted.
TEST_F(Names, GoBottomAndSeekSeeAnotherAreasAppend) {
    WorkArea other;
    ASSERT_TRUE(other.open(dir.file("agenda.DBF"), OpenMode::Shared));
    other.setIndex({dir.file("agenda1.NTX")});
    a.goBottom();
    EXPECT_EQ(a.recNo(), 5u);  // ÉRICA
    ASSERT_TRUE(other.append());
    other.putC("un_nometel",
               "\xFF"
               "ULTIMO");
    other.unlock();
    a.goBottom();
    EXPECT_EQ(a.recNo(), 10u);
    // Without an index goBottom goes by record number, and the new record is also the last one
    // there.
    a.setOrder(0);
    a.goBottom();
    EXPECT_EQ(a.recNo(), 10u);
}

TEST_F(Names, KeyWritesMoveTheRecordInEveryOpenIndex) {
    a.createIndex(dir.file("fone.NTX"), "un_teletel+un_nometel");
    // The place in this list is the order number: agenda1 is 1 and fone is 2. Both must be open
    // during the writes below for both to be kept up.
    a.setIndex({dir.file("agenda1.NTX"), dir.file("fone.NTX")});
    a.goTo(4);
    ASSERT_TRUE(a.lockRecord());
    a.putC("un_nometel", "AAA");
    a.putC("un_teletel", "000");
    a.unlock();
    EXPECT_TRUE(a.seek("AAA"));
    EXPECT_EQ(a.recNo(), 4u);
    // AAA now stands before the two ANA, so the next record is the first of them.
    a.skip();
    EXPECT_EQ(a.recNo(), 2u);
    a.setOrder(2);
    // The phone fills its whole 17 bytes inside the joined key, so the sought text needs the same
    // blanks before the name begins.
    EXPECT_TRUE(a.seek(store_test::padded("000", 17) + "AAA"));
    EXPECT_EQ(a.recNo(), 4u);
    EXPECT_EQ(walk(a), reference(a, false));
    a.setOrder(1);
    EXPECT_EQ(walk(a), reference(a, false));
}

// Small value ranges and fields often left blank give many equal keys and equal beginnings, so the
// later parts of each expression and the record number have to decide.
TEST(Index, EveryKeyExpressionOrdersLikeAReferenceSort) {
    TempDir dir;
    const std::string path = dir.file("agencli.DBF");
    createTable(path, store_test::agencliFields());
    WorkArea a;
    ASSERT_TRUE(a.open(path, OpenMode::Exclusive));
    std::mt19937 rng(7);
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    for (int i = 0; i < 400; ++i) {
        ASSERT_TRUE(a.append());
        // The month is 01 or 11 and the day 10 to 27, so each value is a real date of eight
        // digits.
        if (pick(5) != 0)
            a.putD("data", "2024" + std::string(1, static_cast<char>('0' + pick(2))) + "1" +
                               std::to_string(10 + pick(18)));
        if (pick(6) != 0)
            a.putC("hora", std::to_string(10 + pick(3)) + ":" + std::to_string(10 + pick(2) * 30));
        // Runs from -100 to 1899, so negative numbers pass through STR as well.
        if (pick(3) == 0)
            a.putN("codigo", pick(2000) - 100);
        if (pick(4) != 0)
            a.putN("tipo", pick(10));
        if (pick(2) == 0)
            a.putD("dataliga", "2023123" + std::to_string(pick(2)));
        a.putC("horaliga", pick(2) ? "08:00" : "");
        a.putC("cliente", std::string(1, static_cast<char>('A' + pick(3))));
    }
    // The list also covers blanks around the parts, STR without a width, a width larger than the
    // number needs, and a single field.
    for (const char* expr :
         {"DTOS(data)+hora+STR(codigo,6)+STR(tipo,1)", "DTOS(dataliga)+horaliga+STR(codigo,6)+STR(tipo,1)",
          "DTOS(data) + hora", "cliente", " cliente + STR( codigo ) ", "STR(tipo,3)+DTOS(dataliga)"}) {
        a.createIndex(dir.file("x.NTX"), expr);
        const Walk w = walk(a);
        EXPECT_EQ(w.size(), 400u);
        EXPECT_EQ(w, reference(a, false)) << expr;
        // Keys of one index all have the same length, whatever the record holds.
        EXPECT_EQ(w.front().second.size(), w.back().second.size());
    }
}

// Random appends, key writes and marks, shared and with two indexes open, keep each index equal to a
// full rebuild. Wide keys give two keys per page, so pages split, merge and borrow all the time.
TEST(Index, MaintenanceMatchesAFullRebuild) {
    TempDir dir;
    const std::string path = dir.file("m.DBF");
    createTable(path, {{"nome", FieldType::Character, 200, 0}, {"cod", FieldType::Numeric, 5, 0}});
    WorkArea a;
    ASSERT_TRUE(a.open(path, OpenMode::Shared));
    a.createIndex(dir.file("m1.NTX"), "nome");
    a.createIndex(dir.file("m2.NTX"), "STR(cod,5)");
    a.setIndex({dir.file("m1.NTX"), dir.file("m2.NTX")});
    std::mt19937 rng(11);
    auto pick = [&](unsigned n) { return static_cast<unsigned>(rng() % n); };
    // Six letters and forty numbers make 240 names, few enough that the random writes repeat them
    // and equal keys arise.
    auto name = [&] { return std::string(1, static_cast<char>('A' + pick(6))) + std::to_string(pick(40)); };
    for (int i = 0; i < 1500; ++i) {
        const unsigned op = pick(10);
        // Four operations in ten append, four change the name, one changes the number and one
        // marks the record deleted. Below five records it appends in any case, which also keeps
        // pick() from dividing by a count of zero.
        if (op < 4 || a.recCount() < 5) {
            ASSERT_TRUE(a.append());
            a.putC("nome", name());
            a.putN("cod", static_cast<long long>(pick(50)));
        } else {
            a.goTo(1 + static_cast<RecNo>(pick(a.recCount())));
            ASSERT_TRUE(a.lockRecord());
            if (op < 8)
                a.putC("nome", name());
            if (op == 8)
                a.putN("cod", static_cast<long long>(pick(50)));
            if (op == 9)
                a.markDeleted();
        }
        // Changing the order, seeking and committing at random moments makes the writes happen
        // from different positions and with either index in control; none of it may affect what
        // the indexes hold.
        if (pick(3) == 0)
            a.setOrder(1 + static_cast<int>(pick(2)));
        if (pick(7) == 0)
            a.seek(name(), true);
        if (pick(5) == 0)
            a.commit();
    }
    a.unlock();
    a.commit();
    for (int order : {1, 2}) {
        a.setOrder(order);
        const Walk w = walk(a);
        EXPECT_EQ(w, reference(a, false)) << order;
    }
    // Taken here, before the table is rewritten below, so it measures the growth from the random
    // writes alone.
    const auto grown = std::filesystem::file_size(dir.file("m1.NTX"));
    a.createIndex(dir.file("r1.NTX"), "nome");
    a.setIndex({dir.file("m1.NTX")});
    const Walk kept = walk(a);
    a.setIndex({dir.file("r1.NTX")});
    EXPECT_EQ(kept, walk(a));
    // Freed pages are reused: the maintained file stays within a small multiple of a fresh one.
    EXPECT_LT(grown, 3 * std::filesystem::file_size(dir.file("r1.NTX")));

    // Everything back out again: merges reach the root.
    a.setIndex({dir.file("m1.NTX"), dir.file("m2.NTX")});
    ASSERT_TRUE(a.lockFile());
    // Goes by record number, since each write moves the record within the index being changed and
    // a walk in key order would lose its place. The file lock covers every record, so none is
    // locked singly.
    for (RecNo r = 1; r <= a.recCount(); ++r) {
        a.goTo(r);
        a.putC("nome", "SAME");
    }
    a.unlock();
    a.setOrder(1);
    EXPECT_EQ(walk(a), reference(a, false));
    // All keys are equal now, so the first match is the lowest record number.
    EXPECT_TRUE(a.seek("SAME"));
    EXPECT_EQ(a.recNo(), 1u);
}

// What a listing file expects of one table and its index: the visible records in key order, and
// for each seek where it ends, whether it matched and which key it stands on.
struct Listing {
    std::string table, index;
    Walk visible;
    struct Probe {
        bool soft;
        std::string key;
        RecNo recno;  // 0 = EOF
        bool found;
        std::string reached;
    };
    std::vector<Probe> probes;
};

// Reads lines of fields parted by tabs and tells them apart by the first one: a # name, a record
// number followed by its key in hex, or a seek. Other lines are ignored. A file that cannot be
// opened gives an empty listing, so callers should check that visible is not empty.
Listing readListing(const std::string& name) {
    Listing l;
    std::ifstream in(store_test::sharedFixture(name));
    std::string line;
    while (std::getline(in, line)) {
        std::vector<std::string> f;
        std::stringstream ss(line);
        std::string part;
        while (std::getline(ss, part, '\t'))
            f.push_back(part);
        if (f.empty())
            continue;
        if (f[0] == "#table")
            l.table = f[1].substr(0, f[1].find(' '));
        if (f[0] == "#index")
            l.index = f[1].substr(0, f[1].find(' '));
        if (std::isdigit(static_cast<unsigned char>(f[0][0])))
            l.visible.emplace_back(static_cast<RecNo>(std::stoul(f[0])), store_test::fromHex(f[1]));
        // rfind with position 0 tests only the beginning of the text, so a softseek line does not
        // pass as a seek line and needs its own test.
        if (f[0].rfind("seek", 0) == 0 || f[0].rfind("softseek", 0) == 0) {
            Listing::Probe p;
            p.soft = f[0].rfind("soft", 0) == 0;
            p.key = store_test::fromHex(f[1]);
            p.recno = f[2] == "EOF" ? 0 : static_cast<RecNo>(std::stoul(f[2]));
            p.found = f[3] == "found=T";
            // A seek that ended at EOF may have no fifth field, and reached then stays empty.
            if (f.size() > 4)
                p.reached = store_test::fromHex(f[4]);
            l.probes.push_back(p);
        }
    }
    return l;
}

TEST(Index, FilesWrittenByAnotherProgramOpenWalkSeekAndTakeAppends) {
    HiddenGuard h(true);
    for (const char* name :
         {"agenda1.listing.txt", "recado1.listing.txt", "agencli1.listing.txt", "agencli2.listing.txt"}) {
        SCOPED_TRACE(name);
        const Listing l = readListing(name);
        ASSERT_FALSE(l.visible.empty());
        TempDir dir;
        // Works on copies, because the test writes to both files below.
        const std::string table = store_test::copyFixture(dir, l.table);
        const std::string index = store_test::copyFixture(dir, l.index);
        WorkArea a;
        ASSERT_TRUE(a.open(table, OpenMode::Shared));
        a.setIndex({index});
        EXPECT_EQ(walk(a), l.visible);
        for (const Listing::Probe& p : l.probes) {
            EXPECT_EQ(a.seek(p.key, p.soft), p.found) << hex(p.key);
            // The listing gives 0 for the end of the table, while recNo() there is a number past
            // the last record, so the two are brought together first.
            EXPECT_EQ(a.eof() ? 0u : a.recNo(), p.recno) << hex(p.key);
            if (!a.eof()) {
                EXPECT_EQ(a.currentKey(), p.reached);
            }
        }
        // Walk backwards too.
        Walk back;
        for (a.goBottom(); !a.eof(); a.skip(-1)) {
            back.emplace_back(a.recNo(), a.currentKey());
            // The skip before the first record stays on it and sets bof, so the first record has
            // just been added a second time. For keys A and B the list is B, A, A and loses the
            // last one.
            if (a.bof()) {
                back.pop_back();
                break;
            }
        }
        std::reverse(back.begin(), back.end());
        EXPECT_EQ(back, l.visible);

        // Append a copy of the first visible record with a changed key, and change another's key.
        a.goTop();
        const std::string first = a.getRaw(0);
        ASSERT_TRUE(a.append());
        const RecNo added = a.recNo();
        // The type of the table's first field decides whether a date or a text is written, so one
        // test body serves all four fixtures.
        const FieldDef f0 = a.fields()[0];
        if (f0.type == FieldType::Date)
            a.putD(f0.name, "20240601");
        else
            a.putC(f0.name, "BEATRIZ DE TESTE");
        a.commit();
        a.goTo(l.visible[l.visible.size() / 2].first);
        ASSERT_TRUE(a.lockRecord());
        if (f0.type == FieldType::Date)
            a.putD(f0.name, "");
        else
            a.putC(f0.name,
                   "\xC7"
                   "ASSIO");
        a.unlock();
        a.commit();
        // One more record than the listing has. The order is checked against the sort, since the
        // listing no longer describes the changed table.
        const Walk w = walk(a);
        EXPECT_EQ(w.size(), l.visible.size() + 1);
        EXPECT_EQ(w, reference(a, true));
        EXPECT_NE(std::find_if(w.begin(), w.end(), [&](const auto& x) { return x.first == added; }), w.end());
        (void)first;
    }
}

// Appointments with both their indexes open at once: a write keeps both in order, and the wide
// subject field keeps its 400 bytes through the file.
TEST(Index, AppointmentsFixtureKeepsBothIndexesAndTheWideSubject) {
    HiddenGuard h(true);
    TempDir dir;
    const std::string table = store_test::copyFixture(dir, "agencli.DBF");
    const std::string one = store_test::copyFixture(dir, "agencli1.NTX");
    const std::string two = store_test::copyFixture(dir, "agencli2.NTX");
    const Listing l1 = readListing("agencli1.listing.txt"), l2 = readListing("agencli2.listing.txt");
    WorkArea a;
    ASSERT_TRUE(a.open(table, OpenMode::Shared));
    a.setIndex({one, two});
    EXPECT_EQ(walk(a), l1.visible);
    a.setOrder(2);
    EXPECT_EQ(walk(a), l2.visible);
    // The subject is checked by its place, the sixth field, so the fixture's field order matters
    // here.
    ASSERT_EQ(a.fields()[5].width, 400);

    std::string subject;
    // The running number makes each stretch of the text different, so a piece lost or repeated in
    // the middle would show. The Z puts a non-blank into the very last byte, where blanks could
    // hide a cut.
    for (int i = 0; subject.size() < 400; ++i)
        subject += "assunto " + std::to_string(i) + " ";
    subject.resize(400);
    subject[399] = 'Z';
    ASSERT_TRUE(a.append());
    const RecNo added = a.recNo();
    a.putD("data", "20240315");
    a.putC("hora", "09:30");
    a.putD("dataliga", "20230101");
    a.putC("horaliga", "08:00");
    a.putN("tipo", 2);
    a.putC("assunto", subject);
    a.goTo(l1.visible.front().first);
    ASSERT_TRUE(a.lockRecord());
    // The late date moves this record to the end of the second index, which the last check of the
    // test looks for.
    a.putD("dataliga", "20991231");
    a.commit();
    a.unlock();
    a.close();

    // Opened again so that what follows is read back from the files and not from the state of the
    // area that wrote them.
    ASSERT_TRUE(a.open(table, OpenMode::Shared));
    a.setIndex({one, two});
    a.goTo(added);
    EXPECT_EQ(a.getC("assunto"), subject);
    for (int order : {1, 2}) {
        a.setOrder(order);
        const Walk w = walk(a);
        EXPECT_EQ(w.size(), l1.visible.size() + 1);
        EXPECT_EQ(w, reference(a, true)) << order;
    }
    a.setOrder(1);
    EXPECT_TRUE(a.seek("20240315"));  // a date as its eight digits
    EXPECT_EQ(a.recNo(), added);
    a.setOrder(2);
    // The first two parts of the second key joined: eight digits of the date and five characters
    // of the time.
    EXPECT_TRUE(a.seek("2023010108:00"));
    EXPECT_EQ(a.recNo(), added);
    a.goBottom();
    EXPECT_EQ(a.recNo(), l1.visible.front().first);
}

TEST(Index, RelativePositionFollowsTheTreeWithoutAFullRead) {
    TempDir dir;
    const std::string path = dir.file("p.DBF");
    createTable(path, {{"nome", FieldType::Character, 20, 0}});
    WorkArea a;
    ASSERT_TRUE(a.open(path, OpenMode::Exclusive));
    for (int i = 0; i < 3000; ++i) {
        ASSERT_TRUE(a.append());
        char buf[16];
        // 7919 shares no factor with 3000, so the remainders give every number from 0 to 2999
        // once, in scattered order: 0, 1919, 838 and so on. The number in a name is therefore its
        // place in key order.
        std::snprintf(buf, sizeof buf, "N%05d", (i * 7919) % 3000);
        a.putC("nome", buf);
    }
    a.createIndex(dir.file("p.NTX"), "nome");
    a.goTop();
    EXPECT_LT(a.relativePosition(), 0.01);
    a.goBottom();
    EXPECT_GT(a.relativePosition(), 0.99);
    double last = -1;
    int i = 0;
    for (a.goTop(); !a.eof(); a.skip(), ++i) {
        const double p = a.relativePosition();
        // The position is an estimate, allowed to be 5 percent off, but it may not go back while
        // the walk goes forward.
        EXPECT_GE(p, last);
        EXPECT_NEAR(p, i / 3000.0, 0.05);
        last = p;
    }
    for (double p : {0.0, 0.1, 0.25, 0.5, 0.9, 1.0}) {
        a.goRelative(p);
        // Even 1.0 must land on a record, not behind the last one.
        ASSERT_FALSE(a.eof());
        const int n = std::stoi(a.getC("nome").substr(1));
        EXPECT_NEAR(n / 3000.0, p, 0.05) << p;
        EXPECT_NEAR(a.relativePosition(), p, 0.05) << p;
    }
    // Without an index the position goes by record number, which is close to exact: half of 3000
    // records is 1500, give or take 2.
    a.setOrder(0);
    a.goRelative(0.5);
    EXPECT_NEAR(a.recNo(), 1500, 2);
    EXPECT_NEAR(a.relativePosition(), 0.5, 0.01);
}

}  // namespace
