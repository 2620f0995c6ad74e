/*
 * Damages copies of good table and index files, then opens and uses them through WorkArea,
 * expecting either normal work or a StoreError. Two tests draw random damage from mutate, hand the
 * files to exercise and count the rounds that did not run through. The other two set chosen bytes
 * of the field descriptors: one tries a list of values in each field and passes what still opens
 * to useEveryField, the other checks fixed cases for opening or refusal. Files are written anew
 * before a round relies on them, because the exercised code also writes to them.
 */
#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "store/os_file.h"
#include "store/work_area.h"
#include "store_test_util.h"

using namespace store;
using store_test::TempDir;

namespace {

// Damaged files are read through the mapping from the first read, the path with the most to check.
struct MappedReads {
    MappedReads() { OsFile::setMapping(OsFile::Mapping::Always); }
    // The mapping choice is static in OsFile, so it outlives the test unless it is set back here,
    // also when an assertion returns early.
    ~MappedReads() { OsFile::setMapping(OsFile::Mapping::AfterManyReads); }
};

// Opens, walks, seeks and writes a table with its index; a damaged file may only raise StoreError.
// Gives true when the whole round ran without one.
bool exercise(const std::string& table, const std::string& index, OpenMode mode, bool write, bool recordOrder,
              std::mt19937& rng) {
    // Only StoreError is caught; another exception leaves the function and fails the test. The
    // work area lives inside the try, so it is destroyed before false is returned and the caller
    // rewrites the files.
    try {
        WorkArea a;
        if (!a.open(table, mode))
            return false;
        a.setIndex({index});
        // A damaged index may lead a walk round in circles, so each walk is bounded by steps as
        // well as by eof: 10 records give a limit of 40.
        const long limit = 2 * static_cast<long>(a.recCount()) + 20;
        long steps = 0;
        for (a.goTop(); !a.eof() && steps < limit; a.skip())
            ++steps;
        steps = 0;
        for (a.goBottom(); !a.bof() && !a.eof() && steps < limit; a.skip(-1))
            ++steps;
        for (const char* key : {"ANA", "M", "\xC7", "2024", ""})
            a.seek(key, true);
        a.goRelative(0.5);
        a.relativePosition();
        a.skip(-3);
        if (recordOrder) {
            a.setOrder(0);
            // The count still holds the steps of the backward walk, at most limit, so a bound of
            // twice the limit leaves this walk at least limit steps.
            for (a.goTop(); !a.eof() && steps < 2 * limit; a.skip())
                ++steps;
        }
        if (write) {
            a.setOrder(1);
            // Picks 1 to recCount + 1, so now and then the position just past the last record is
            // tried too.
            a.goTo(1 + static_cast<RecNo>(rng() % (a.recCount() + 1)));
            if (a.lockRecord()) {
                a.putC(a.fields()[1].name, "MUDADO");
                a.putC(a.fields()[0].name, "");
                a.markDeleted();
            }
            if (a.append())
                a.putC(a.fields()[1].name, "NOVO");
            a.commit();
            a.seek("NOVO");
        }
        a.close();
        return true;
    } catch (const StoreError&) {
        return false;
    }
}

// Makes one to six changes, each on the result of the one before. The input must not be empty and
// hotEnd must be above 0, or the remainder by limit has no meaning.
std::string mutate(std::string bytes, std::mt19937& rng, std::size_t hotEnd) {
    const int count = 1 + static_cast<int>(rng() % 6);
    for (int i = 0; i < count; ++i) {
        // Half of the changes hit the header area, where damage matters most.
        const std::size_t limit = (rng() % 2 == 0) ? std::min(hotEnd, bytes.size()) : bytes.size();
        const std::size_t at = rng() % limit;
        switch (rng() % 4) {
            case 0:
                bytes[at] = static_cast<char>(rng());
                break;
            case 1:
                // Flips one bit, so this change surely alters the byte, while the random and fill
                // values may equal what was there.
                bytes[at] = static_cast<char>(bytes[at] ^ (1 << (rng() % 8)));
                break;
            case 2:
                bytes[at] = static_cast<char>(rng() % 2 ? 0 : 0xFF);
                break;
            default:
                // Keeps the chosen byte, so at least one byte remains and the next change still
                // has a place to fall.
                bytes.resize(at + 1);
                break;  // cut short
        }
    }
    return bytes;
}

TEST(Damaged, MutatedIndexesRaiseTheErrorAndNeverCrashOrHang) {
    const MappedReads mapped;
    TempDir dir;
    const std::string table = store_test::copyFixture(dir, "agenda.DBF");
    const std::string good = store_test::readFile(store_test::sharedFixture("agenda1.NTX"));
    const std::string index = dir.file("agenda1.NTX");
    // The seed is fixed, so runs repeat. Writing rounds in exercise draw from the same generator,
    // so a change in how far they get also shifts the damage of later rounds.
    std::mt19937 rng(1234);
    int failed = 0;
    constexpr int kRounds = 1000;
    for (int i = 0; i < kRounds; ++i) {
        // Page headers (count and slot offsets) and the file header are where damage bites.
        std::string bytes = good;
        const std::size_t page = rng() % (good.size() / 1024);
        const std::size_t base = page * 1024;
        // Works on everything from the chosen page to the end of the file, with the first 64 bytes
        // of that page as the hot area. Page 3 starts at 3072, so bytes 3072 to 3135 are hit most
        // and the pages before stay whole; a cut also drops the pages after it.
        const std::string damaged = mutate(bytes.substr(base), rng, 64);
        bytes = bytes.substr(0, base) + damaged;
        store_test::writeFile(index, bytes);
        if (!exercise(table, index, i % 2 ? OpenMode::Shared : OpenMode::Exclusive, i % 5 == 0, false, rng))
            ++failed;
        // The same rounds that write restore the table, so the next round again starts from an
        // undamaged one.
        if (i % 5 == 0)
            store_test::writeFile(table, store_test::readFile(store_test::sharedFixture("agenda.DBF")));
    }
    EXPECT_GT(failed, kRounds / 10);  // the damage was seen
    EXPECT_LT(failed, kRounds);       // and some mutations were harmless
}

TEST(Damaged, MutatedTablesRaiseTheErrorAndNeverCrashOrHang) {
    const MappedReads mapped;
    TempDir dir;
    const std::string goodTable = store_test::readFile(store_test::sharedFixture("recado.DBF"));
    const std::string goodIndex = store_test::readFile(store_test::sharedFixture("recado1.NTX"));
    const std::string table = dir.file("recado.DBF"), index = dir.file("recado1.NTX");
    std::mt19937 rng(99);
    int failed = 0;
    constexpr int kRounds = 2000;
    for (int i = 0; i < kRounds; ++i) {
        store_test::writeFile(table, mutate(goodTable, rng, 320));
        store_test::writeFile(index, i % 3 ? goodIndex : mutate(goodIndex, rng, 1100));
        // Writing rounds are multiples of 4, hence even and exclusive; shared writing is exercised
        // by the index test, where round 5 writes.
        if (!exercise(table, index, i % 2 ? OpenMode::Shared : OpenMode::Exclusive, i % 4 == 0, true, rng))
            ++failed;
    }
    EXPECT_GT(failed, kRounds / 10);
    EXPECT_LT(failed, kRounds);
}

}  // namespace

namespace {

// Every field read, written and used as a key; a value that does not fit may give the error.
void useEveryField(WorkArea& a, const std::string& index, std::size_t damagedField) {
    const auto attempt = [](const std::function<void()>& f) {
        try {
            f();
        } catch (const StoreError&) {
        }
    };
    // Not wrapped in attempt: once a table has opened, its raw fields must be readable, and a
    // StoreError here fails the test.
    for (a.goTop(); !a.eof(); a.skip())
        for (std::size_t i = 0; i < a.fields().size(); ++i)
            a.getRaw(static_cast<int>(i));
    // The first round uses an existing record, if there is one, and the second a newly appended
    // one.
    for (int round = 0; round < 2; ++round) {
        if (round == 0)
            a.goTop();
        else if (!a.append())
            return;
        if (a.eof())
            continue;
        for (const FieldDef& f : a.fields()) {
            attempt([&] { a.getN(f.name); });
            attempt([&] { a.getD(f.name); });
            attempt([&] { a.putN(f.name, 123456789); });
            attempt([&] { a.putN(f.name, -7); });
            attempt([&] { a.putC(f.name, "DANO"); });
            attempt([&] { a.putD(f.name, "20240131"); });
        }
        a.flush();
    }
    const FieldDef& f = a.fields()[damagedField];
    const std::string expression = f.type == FieldType::Numeric ? "STR(" + f.name + ",10)"
                                   : f.type == FieldType::Date  ? "DTOS(" + f.name + ")"
                                                                : f.name;
    // One attempt holds all three calls, so a refused index build also skips the search in it.
    attempt([&] {
        a.createIndex(index, expression);
        a.seek("1");
        a.goBottom();
    });
}

TEST(Damaged, EachFieldDescriptorByteDamagedGivesTheErrorAtOpenOrWorks) {
    TempDir dir;
    const std::string index = dir.file("x.NTX");
    const unsigned char values[] = {0,  1,  2,  4,  5,   6,   7,   8,   9,   15,  16,  17,  18,  38,
                                    39, 40, 64, 99, 127, 128, 200, 255, 'C', 'N', 'D', 'L', 'M', 'F'};
    for (const char* fixture : {"agencli.DBF", "recado.DBF"}) {
        const std::string good = store_test::readFile(store_test::sharedFixture(fixture));
        const std::string table = dir.file(fixture);
        // Taken from the undamaged header length, low byte first: 226 bytes give (226 - 34) / 32 =
        // 6 fields.
        const std::size_t fieldCount =
            (static_cast<unsigned char>(good[8]) + 256u * static_cast<unsigned char>(good[9]) - 34) / 32;
        int opened = 0, refused = 0;
        for (std::size_t field = 0; field < fieldCount; ++field) {
            // Offsets within a 32-byte descriptor: type, width and decimals.
            for (const std::size_t byte : {11u, 16u, 17u}) {
                for (const unsigned char v : values) {
                    std::string bytes = good;
                    bytes[32 + 32 * field + byte] = static_cast<char>(v);
                    store_test::writeFile(table, bytes);
                    // Declared outside the try so that it stays open for useEveryField, and
                    // destroyed before the next value rewrites the table.
                    WorkArea a;
                    try {
                        ASSERT_TRUE(a.open(table, OpenMode::Exclusive));
                    } catch (const StoreError&) {
                        ++refused;
                        continue;
                    }
                    ++opened;
                    useEveryField(a, index, field);
                }
            }
        }
        EXPECT_GT(opened, 0) << fixture;
        EXPECT_GT(refused, 0) << fixture;
    }
}

TEST(Damaged, FieldWidthsAndDecimalsNoTableHoldsAreRefusedAtOpen) {
    TempDir dir;
    const std::string good = store_test::readFile(store_test::sharedFixture("agencli.DBF"));
    const std::string table = dir.file("agencli.DBF");
    struct Case {
        // Field counts from 0 and byte is the offset in its descriptor: field 2, byte 17 is file
        // byte 32 + 64 + 17 = 113. For a character field byte 17 is the high part of the width:
        // 400 is 256 + 144, and 2 there makes 512 + 144 = 656.
        std::size_t field, byte;
        unsigned char value;
        bool opens;
    } cases[] = {
        {2, 17, 39, false},                      // CODIGO N(6): decimals past what a number holds
        {2, 17, 255, false}, {2, 17, 5, false},  // decimals leaving no room for a digit and the point
        {2, 17, 4, true},                        // N(6,4): "9.9999"
        {2, 16, 7, false},                       // widths no longer add up to the record length
        {0, 16, 9, false},                       // a date of nine characters
        {0, 17, 2, false},                       // a date with decimals
        {5, 17, 2, false},                       // ASSUNTO C(400) made C(656): the record length differs
        {3, 11, 'N', true},                      // CLIENTE C(50) read as N(50): a valid layout
    };
    for (const Case& c : cases) {
        std::string bytes = good;
        bytes[32 + 32 * c.field + c.byte] = static_cast<char>(c.value);
        store_test::writeFile(table, bytes);
        WorkArea a;
        if (c.opens) {
            EXPECT_TRUE(a.open(table, OpenMode::Shared)) << c.field << "/" << c.byte;
        } else {
            // A refusal must be the exception; an open that merely returns false fails here.
            EXPECT_THROW(a.open(table, OpenMode::Shared), StoreError) << c.field << "/" << c.byte;
        }
    }
}

}  // namespace
