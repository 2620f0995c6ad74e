#include <gtest/gtest.h>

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
    ~MappedReads() { OsFile::setMapping(OsFile::Mapping::AfterManyReads); }
};

// Opens, walks, seeks and writes a table with its index; a damaged file may only raise StoreError.
// Gives true when the whole round ran without one.
bool exercise(const std::string& table, const std::string& index, OpenMode mode, bool write, bool recordOrder,
              std::mt19937& rng) {
    try {
        WorkArea a;
        if (!a.open(table, mode))
            return false;
        a.setIndex({index});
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
            for (a.goTop(); !a.eof() && steps < 2 * limit; a.skip())
                ++steps;
        }
        if (write) {
            a.setOrder(1);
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
                bytes[at] = static_cast<char>(bytes[at] ^ (1 << (rng() % 8)));
                break;
            case 2:
                bytes[at] = static_cast<char>(rng() % 2 ? 0 : 0xFF);
                break;
            default:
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
    std::mt19937 rng(1234);
    int failed = 0;
    constexpr int kRounds = 1000;
    for (int i = 0; i < kRounds; ++i) {
        // Page headers (count and slot offsets) and the file header are where damage bites.
        std::string bytes = good;
        const std::size_t page = rng() % (good.size() / 1024);
        const std::size_t base = page * 1024;
        const std::string damaged = mutate(bytes.substr(base), rng, 64);
        bytes = bytes.substr(0, base) + damaged;
        store_test::writeFile(index, bytes);
        if (!exercise(table, index, i % 2 ? OpenMode::Shared : OpenMode::Exclusive, i % 5 == 0, false, rng))
            ++failed;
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
        if (!exercise(table, index, i % 2 ? OpenMode::Shared : OpenMode::Exclusive, i % 4 == 0, true, rng))
            ++failed;
    }
    EXPECT_GT(failed, kRounds / 10);
    EXPECT_LT(failed, kRounds);
}

}  // namespace
