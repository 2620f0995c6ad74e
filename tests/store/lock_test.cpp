/*
 * Exercises locking and visibility between work areas that share one table and index, in this
 * process and in others. A Workstation runs its function as the other side, and the two sides
 * trade single characters, so each step happens at a known point of the other's progress. The
 * order of sends and receives is therefore part of each test: moving one changes which locks are
 * held when the next is tried. Some tests hold lock bytes directly through OsFile to stand in for
 * a busy program.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <set>

#include "store/key_order.h"
#include "store/os_file.h"
#include "store/work_area.h"
#include "store_test_util.h"

using namespace store;
using store_test::TempDir;
using store_test::Workstation;

namespace {

// On the table this byte is the append lock and record n is locked at base + n, so record 7 is at
// 1000000007; on the index the same byte is taken by readers and writers of the tree.
constexpr std::uint64_t kLockBase = 1000000000ULL;

char yesNo(bool b) {
    return b ? 'Y' : 'N';
}

// Every case runs with the files mapped (local disks) and with plain reads and writes only
// (network shares).
class Shared : public ::testing::TestWithParam<bool> {
  protected:
    // The mapping mode is process-wide, so it is set before any file is opened and put back in
    // TearDown.
    void SetUp() override {
        OsFile::setMapping(GetParam() ? OsFile::Mapping::Always : OsFile::Mapping::Never);
        table = dir.file("agenda.DBF");
        index = dir.file("agenda1.NTX");
        createTable(table, store_test::agendaFields());
        WorkArea a;
        ASSERT_TRUE(a.open(table, OpenMode::Exclusive));
        // Record order differs from key order on purpose: CARLOS is record 1 and ANA record 2, yet
        // the index starts with ANA.
        for (const char* n : {"CARLOS", "ANA", "BRUNO", "DANIEL", "EVA"}) {
            ASSERT_TRUE(a.append());
            a.putC("un_nometel", n);
        }
        a.createIndex(index, "un_nometel");
    }
    void TearDown() override { OsFile::setMapping(OsFile::Mapping::AfterManyReads); }
    bool open(WorkArea& a) {
        if (!a.open(table, OpenMode::Shared))
            return false;
        // Setting the index also goes to the top, which reads the index and so waits while a
        // writer has it locked.
        a.setIndex({index});
        return true;
    }
    TempDir dir;
    std::string table, index;
};

TEST_P(Shared, RecordAndFileLocksExcludeOtherWorkstations) {
    WorkArea mine;
    ASSERT_TRUE(open(mine));
    mine.goTo(3);
    ASSERT_TRUE(mine.lockRecord());
    Workstation other([&](Workstation& w) {
        WorkArea a;
        open(a);
        a.goTo(3);
        w.send(yesNo(a.lockRecord()));
        w.send(yesNo(a.lockFile()));
        a.goTo(4);
        w.send(yesNo(a.lockRecord()));
        // Holds record 4 until the parent has tried it.
        w.receive();
        a.goTo(3);
        w.send(yesNo(a.lockRecord()));
        // Now holds record 3, so the parent's try at a file lock must fail.
        w.receive();
        a.unlock();
        w.send(yesNo(a.lockFile()));
        w.receive();
    });
    EXPECT_EQ(other.receive(), 'N');  // record 3 is mine
    EXPECT_EQ(other.receive(), 'N');  // so is part of the file
    EXPECT_EQ(other.receive(), 'Y');  // record 4 is free
    mine.goTo(4);
    EXPECT_FALSE(mine.lockRecord());  // ... and now the other's; my record 3 was released
    other.send('.');
    EXPECT_EQ(other.receive(), 'Y');
    EXPECT_FALSE(mine.lockFile());
    other.send('.');
    EXPECT_EQ(other.receive(), 'Y');  // a file lock once nothing else is held
    mine.goTo(1);
    // The file lock covers record 1 too, though nobody locked that record by itself.
    EXPECT_FALSE(mine.lockRecord());
    other.send('.');
    EXPECT_EQ(other.wait(), 0);
    EXPECT_TRUE(mine.lockRecord());  // the other's locks ended with its process
}

TEST_P(Shared, TwoWorkAreasOfOneProcessExcludeEachOther) {
    WorkArea a, b;
    ASSERT_TRUE(open(a));
    ASSERT_TRUE(open(b));
    a.goTo(2);
    b.goTo(2);
    ASSERT_TRUE(a.lockRecord());
    EXPECT_FALSE(b.lockRecord());
    a.close();  // closing one descriptor drops only its own locks
    EXPECT_TRUE(b.lockRecord());
    ASSERT_TRUE(open(a));
    a.goTo(2);
    EXPECT_FALSE(a.lockRecord());
    EXPECT_FALSE(a.lockFile());
}

TEST_P(Shared, AppendWaitsForTheAppendLockAndFailsWithoutTheRecordLock) {
    OsFile holder;
    holder.open(table);
    ASSERT_TRUE(holder.lockRange(kLockBase, 1, OsFile::Lock::Exclusive, false));
    Workstation other([&](Workstation& w) {
        WorkArea a;
        open(a);
        w.send('o');
        const bool ok = a.append();
        a.putC("un_nometel", "FELIPE");
        a.commit();
        w.send(yesNo(ok));
        // One digit is enough here: the five records of SetUp make this one number 6.
        w.send(static_cast<char>('0' + a.recNo()));
    });
    EXPECT_EQ(other.receive(), 'o');
    // Zero means that no answer came within the time given, so the append is still blocked.
    EXPECT_EQ(other.receive(300), 0);  // still waiting
    holder.unlockRange(kLockBase, 1);
    EXPECT_EQ(other.receive(), 'Y');
    EXPECT_EQ(other.receive(), '6');
    EXPECT_EQ(other.wait(), 0);

    // Someone holds the lock of the record an append would make: nothing is appended.
    ASSERT_TRUE(holder.lockRange(kLockBase + 7, 1, OsFile::Lock::Exclusive, false));
    WorkArea a;
    ASSERT_TRUE(open(a));
    a.goTo(2);
    ASSERT_TRUE(a.lockRecord());
    EXPECT_FALSE(a.append());
    EXPECT_EQ(a.recCount(), 6u);
    EXPECT_EQ(a.recNo(), 2u);
    EXPECT_TRUE(a.recordLocked());  // nothing released either
    holder.unlockRange(kLockBase + 7, 1);
    ASSERT_TRUE(a.append());
    EXPECT_EQ(a.recNo(), 7u);
    a.goTo(2);
    EXPECT_FALSE(a.recordLocked());  // the append released the other record lock
    // The name was written by the other process, so this also shows that its key reached the
    // index.
    EXPECT_TRUE(a.seek("FELIPE"));
}

TEST_P(Shared, IndexReadersWaitForTheWriter) {
    OsFile holder;
    holder.open(index);
    ASSERT_TRUE(holder.lockRange(kLockBase, 1, OsFile::Lock::Exclusive, false));
    Workstation other([&](Workstation& w) {
        WorkArea a;
        open(a);  // ends at go top, which waits
        w.send(yesNo(a.seek("BRUNO")));
    });
    EXPECT_EQ(other.receive(300), 0);
    holder.unlockRange(kLockBase, 1);
    EXPECT_EQ(other.receive(), 'Y');
    EXPECT_EQ(other.wait(), 0);
    // A reader's shared lock lets other readers in.
    ASSERT_TRUE(holder.lockRange(kLockBase, 1, OsFile::Lock::Shared, false));
    WorkArea a;
    ASSERT_TRUE(open(a));
    EXPECT_TRUE(a.seek("EVA"));
}

TEST_P(Shared, ExclusiveAndSharedOpensRefuseEachOther) {
    {
        // The inner block closes this area at its end; otherwise the exclusive open further down
        // would be refused.
        WorkArea mine;
        ASSERT_TRUE(mine.open(table, OpenMode::Shared));
        Workstation other([&](Workstation& w) {
            WorkArea a;
            w.send(yesNo(a.open(table, OpenMode::Exclusive)));
            w.send(yesNo(a.isOpen()));
            // The refused exclusive open must leave the area usable for another try.
            w.send(yesNo(a.open(table, OpenMode::Shared)));
        });
        EXPECT_EQ(other.receive(), 'N');
        EXPECT_EQ(other.receive(), 'N');
        EXPECT_EQ(other.receive(), 'Y');
        EXPECT_EQ(other.wait(), 0);
    }
    WorkArea mine;
    ASSERT_TRUE(mine.open(table, OpenMode::Exclusive));
    mine.setIndex({index});
    Workstation other([&](Workstation& w) {
        WorkArea a;
        w.send(yesNo(a.open(table, OpenMode::Shared)));
        // The table is refused before its index is reached, so the index's mode lock is tried
        // directly.
        OsFile ix;
        ix.open(index);
        w.send(yesNo(ix.tryModeLock(false)));
    });
    EXPECT_EQ(other.receive(), 'N');
    EXPECT_EQ(other.receive(), 'N');  // the index is held exclusively as well
    EXPECT_EQ(other.wait(), 0);
    // Replacing an index that someone has open is refused.
    WorkArea s;
    mine.close();
    ASSERT_TRUE(open(s));
    WorkArea t;
    // Opened without the index, so the hold that makes createIndex throw is the one of s.
    ASSERT_TRUE(t.open(table, OpenMode::Shared));
    EXPECT_THROW(t.createIndex(index, "un_nometel"), StoreError);
}

TEST_P(Shared, TwoWorkstationsAppendingAtOnceLoseNothing) {
    constexpr int kEach = 150;
    auto appender = [&](char tag) {
        // The tag is captured by copy because the parameter is gone once appender returns, before
        // the inner function runs.
        return [&, tag](Workstation& w) {
            WorkArea a;
            open(a);
            // Both sides open first and wait here, so that their appends overlap.
            w.receive();
            for (int i = 0; i < kEach; ++i) {
                if (!a.append())
                    std::_Exit(4);
                // Counting from 1000 keeps the numbers four digits wide and every name distinct,
                // from P1000 to P1149 and the same for Q.
                a.putC("un_nometel", std::string(1, tag) + std::to_string(1000 + i));
                a.putC("un_teletel", std::to_string(i));
                // Most records get no explicit commit, so they depend on the unlock or the close
                // to be written.
                if (i % 10 == 0)
                    a.commit();
                a.unlock();
            }
            a.close();
        };
    };
    Workstation p(appender('P')), q(appender('Q'));
    p.send('g');
    q.send('g');
    EXPECT_EQ(p.wait(), 0);
    EXPECT_EQ(q.wait(), 0);

    WorkArea a;
    ASSERT_TRUE(open(a));
    EXPECT_EQ(a.recCount(), 5u + 2 * kEach);
    std::set<std::string> names;
    std::string previous;
    RecNo walked = 0;
    // A lost key would make the walk shorter than 305, a doubled one longer, and a broken page
    // order would fail the comparison.
    for (a.goTop(); !a.eof(); a.skip(), ++walked) {
        const std::string key = a.currentKey();
        EXPECT_LE(compareKeys(previous, key), 0);
        previous = key;
        names.insert(a.getC("un_nometel"));
    }
    EXPECT_EQ(walked, 5u + 2 * kEach);
    EXPECT_EQ(names.size(), 5u + 2 * kEach);
    for (char tag : {'P', 'Q'})
        for (int i = 0; i < kEach; i += 37)
            EXPECT_TRUE(a.seek(std::string(1, tag) + std::to_string(1000 + i)));
    const std::string bytes = store_test::readFile(table);
    // The header keeps its count low byte first: 305 is 0x31 then 0x01. The casts stop a signed
    // char from turning negative.
    EXPECT_EQ(static_cast<unsigned char>(bytes[4]) | (static_cast<unsigned char>(bytes[5]) << 8),
              5 + 2 * kEach);
}

TEST_P(Shared, OtherWorkstationsChangesShowAtTheNextMove) {
    WorkArea reader, writer;
    ASSERT_TRUE(open(reader));
    ASSERT_TRUE(open(writer));
    EXPECT_TRUE(reader.seek("CARLOS"));
    EXPECT_EQ(reader.recNo(), 1u);

    // Changed key, new record, marked record.
    writer.goTo(1);
    ASSERT_TRUE(writer.lockRecord());
    writer.putC("un_nometel", "ZECA");
    // Appending also releases the lock on record 1, whose new key must be visible to the reader
    // below.
    ASSERT_TRUE(writer.append());
    writer.putC("un_nometel", "CAIO");
    writer.goTo(2);
    ASSERT_TRUE(writer.lockRecord());
    writer.markDeleted();
    writer.unlock();

    EXPECT_FALSE(reader.seek("CARLOS"));
    EXPECT_TRUE(reader.seek("CAIO"));
    EXPECT_EQ(reader.recNo(), 6u);
    EXPECT_EQ(reader.recCount(), 6u);
    reader.goTo(2);
    EXPECT_TRUE(reader.deleted());
    // ANA is first in key order but marked deleted, so the top becomes BRUNO. The setting is not
    // tied to one area, hence the reset right after.
    setDeletedHidden(true);
    reader.goTop();
    EXPECT_EQ(reader.getC("un_nometel").substr(0, 5), "BRUNO");
    setDeletedHidden(false);

    // A reader in the middle of a walk while the writer splits pages under it: it keeps going in
    // key order from where it stood.
    reader.goTop();
    // The order is ANA, BRUNO, CAIO, DANIEL, EVA, ZECA, so two steps from the top stand on CAIO.
    reader.skip(2);
    const std::string at = reader.currentKey();
    for (int i = 0; i < 200; ++i) {
        ASSERT_TRUE(writer.append());
        // The keys M100 to M299 all fall between EVA and ZECA, ahead of the reader's position.
        writer.putC("un_nometel", "M" + std::to_string(100 + i));
    }
    writer.unlock();
    std::string previous = at;
    int rest = 0;
    for (reader.skip(); !reader.eof(); reader.skip(), ++rest) {
        EXPECT_LT(compareKeys(previous, reader.currentKey()), 0);
        previous = reader.currentKey();
    }
    // Of 206 records three are at or before CAIO; the rest are DANIEL, EVA, the 200 new ones and
    // ZECA, 203 in all.
    EXPECT_EQ(rest, 206 - 3);

    // The same through refresh and go to record.
    writer.goTo(3);
    ASSERT_TRUE(writer.lockRecord());
    writer.putC("un_nometel", "BRUNA");
    writer.unlock();
    reader.goTo(3);
    EXPECT_EQ(reader.getC("un_nometel").substr(0, 5), "BRUNA");
    writer.goTo(3);
    ASSERT_TRUE(writer.lockRecord());
    writer.putC("un_nometel", "BRENDA");
    writer.unlock();
    // Rereads the current record without a move, where the step before used goTo to see the
    // change.
    reader.refresh();
    EXPECT_EQ(reader.getC("un_nometel").substr(0, 6), "BRENDA");
    reader.skip(-1);
    // Staying on BRENDA would fail, since a key that begins with the whole name is not less than
    // it.
    EXPECT_TRUE(reader.bof() || reader.currentKey() < "BRENDA");
}

INSTANTIATE_TEST_SUITE_P(Files, Shared, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& p) {
                             // Gives the two runs readable names in place of index numbers.
                             return p.param ? "Mapped" : "ReadWrite";
                         });

}  // namespace
