// The repair at open of what a writer that ended mid-update left, beside another xBase program at
// work on the same files, and cut short itself.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

#include "store/key_order.h"
#include "store/os_file.h"
#include "store/update_mark.h"
#include "store/work_area.h"
#include "store_test_util.h"

using namespace store;
using store_test::TempDir;
using store_test::Workstation;

namespace {

constexpr off_t kLockBase = 1000000000;
constexpr std::size_t kNameWidth = 10;

std::vector<FieldDef> fields() {
    return {{"nome", FieldType::Character, static_cast<int>(kNameWidth), 0}};
}

unsigned le16(const unsigned char* p) {
    return static_cast<unsigned>(p[0]) | (static_cast<unsigned>(p[1]) << 8);
}
std::uint32_t le32(const unsigned char* p) {
    return le16(p) | (static_cast<std::uint32_t>(le16(p + 2)) << 16);
}
void put16(unsigned char* p, unsigned v) {
    p[0] = static_cast<unsigned char>(v & 0xFF);
    p[1] = static_cast<unsigned char>(v >> 8);
}
void put32(unsigned char* p, std::uint32_t v) {
    put16(p, v & 0xFFFF);
    put16(p + 2, v >> 16);
}

bool lockByte(int fd, off_t at, int type, bool wait) {
    struct flock fl {};
    fl.l_type = static_cast<short>(type);
    fl.l_whence = SEEK_SET;
    fl.l_start = at;
    fl.l_len = 1;
    return ::fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &fl) == 0;
}

using Item = std::pair<std::string, RecNo>;

bool keyBefore(const Item& a, const Item& b) {
    const int c = compareKeys(a.first.data(), b.first.data(), a.first.size());
    return c != 0 ? c < 0 : a.second < b.second;
}

// The items of an index whose tree is one leaf page, read as another program reads them; empty
// when the tree is not a single leaf.
std::vector<Item> leafItems(const std::string& index) {
    const std::string b = store_test::readFile(index);
    const auto* f = reinterpret_cast<const unsigned char*>(b.data());
    const std::uint32_t root = le32(f + 4);
    const std::size_t keySize = le16(f + 14);
    std::vector<Item> items;
    if (root == 0 || root + 1024 > b.size())
        return items;
    const unsigned char* page = f + root;
    const unsigned n = le16(page);
    for (unsigned i = 0; i < n; ++i) {
        const unsigned char* item = page + le16(page + 2 + 2 * i);
        if (le32(item) != 0)
            return {};
        items.emplace_back(std::string(reinterpret_cast<const char*>(item + 8), keySize), le32(item + 4));
    }
    return items;
}

// The steps of another xBase program's change of a record's key, in the order such programs take
// them. Its index is one leaf page (a small table), which it rewrites whole.
enum Step : char {
    LockRecord = 'l',
    WriteRecord = 'w',
    LockIndex = 'i',
    ChangeKey = 'k',  // also checks the tree: the record's old key once, its new key nowhere
    UnlockIndex = 'u',
    UnlockRecord = 'r',
};
constexpr Step kSteps[] = {LockRecord, WriteRecord, LockIndex, ChangeKey, UnlockIndex, UnlockRecord};

// Another program with the table and the index open (shared, as they open them), renaming record
// `recno` to `name` one step per message: answers 'y', 'n' when a lock is refused, 'B' when it
// finds the tree broken.
void otherProgram(Workstation& w, const std::string& table, const std::string& index, RecNo recno,
                  const std::string& name) {
    const int tf = ::open(table.c_str(), O_RDWR);
    const int xf = ::open(index.c_str(), O_RDWR);
    if (tf < 0 || xf < 0 || ::flock(tf, LOCK_SH | LOCK_NB) != 0 || ::flock(xf, LOCK_SH | LOCK_NB) != 0)
        ::_exit(2);
    unsigned char th[12];
    if (::pread(tf, th, sizeof th, 0) != sizeof th)
        ::_exit(2);
    const off_t at = le16(th + 8) + off_t{recno - 1} * le16(th + 10);
    std::string rec(le16(th + 10), ' ');
    std::string oldKey;
    const std::string newKey = store_test::padded(name, kNameWidth);
    w.send('.');
    for (char c = w.receive(-1); c != 0 && c != 'q'; c = w.receive(-1)) {
        bool ok = true;
        switch (c) {
            case LockRecord:
                ok = lockByte(tf, kLockBase + recno, F_WRLCK, false);
                break;
            case WriteRecord:
                ok = ::pread(tf, rec.data(), rec.size(), at) == static_cast<ssize_t>(rec.size());
                oldKey = rec.substr(1, kNameWidth);
                rec.replace(1, kNameWidth, newKey);
                ok = ok && ::pwrite(tf, rec.data(), rec.size(), at) == static_cast<ssize_t>(rec.size());
                break;
            case LockIndex:
                ok = lockByte(xf, kLockBase, F_WRLCK, true);
                break;
            case ChangeKey: {
                unsigned char h[1024], page[1024];
                if (::pread(xf, h, sizeof h, 0) != sizeof h)
                    ::_exit(2);
                const std::uint32_t root = le32(h + 4);
                const unsigned itemSize = le16(h + 12), maxKeys = le16(h + 18);
                if (root == 0 || ::pread(xf, page, sizeof page, root) != sizeof page) {
                    w.send('B');
                    continue;
                }
                std::vector<Item> items;
                const unsigned n = le16(page);
                for (unsigned i = 0; i <= n && n <= maxKeys; ++i) {
                    const unsigned char* item = page + le16(page + 2 + 2 * i);
                    if (le32(item) != 0)
                        ok = false;  // a small table's tree is one leaf
                    if (i < n)
                        items.emplace_back(std::string(reinterpret_cast<const char*>(item + 8), kNameWidth),
                                           le32(item + 4));
                }
                const Item was{oldKey, recno}, will{newKey, recno};
                if (!ok || n > maxKeys || std::count(items.begin(), items.end(), was) != 1 ||
                    std::count(items.begin(), items.end(), will) != 0 ||
                    !std::is_sorted(items.begin(), items.end(), keyBefore)) {
                    w.send('B');
                    continue;
                }
                items.erase(std::find(items.begin(), items.end(), was));
                items.insert(std::lower_bound(items.begin(), items.end(), will, keyBefore), will);
                std::fill(std::begin(page), std::end(page), 0);
                put16(page, static_cast<unsigned>(items.size()));
                const unsigned first = 2 + 2 * (maxKeys + 1);
                for (unsigned i = 0; i <= maxKeys; ++i)
                    put16(page + 2 + 2 * i, first + i * itemSize);
                for (unsigned i = 0; i < items.size(); ++i) {
                    unsigned char* item = page + first + i * itemSize;
                    put32(item + 4, items[i].second);
                    std::copy(items[i].first.begin(), items[i].first.end(), item + 8);
                }
                put16(h + 2, le16(h + 2) + 1);
                ok = ::pwrite(xf, page, sizeof page, root) == sizeof page && ::pwrite(xf, h + 2, 2, 2) == 2;
                break;
            }
            case UnlockIndex:
                ok = lockByte(xf, kLockBase, F_UNLCK, false);
                break;
            case UnlockRecord:
                ok = lockByte(tf, kLockBase + recno, F_UNLCK, false);
                break;
            default:
                ok = false;
        }
        w.send(ok ? 'y' : 'n');
    }
    ::close(tf);
    ::close(xf);
}

// A table of eight names with its index; record 9 then appended blank by a writer that ended before
// its keys went in, which leaves the index's mark for the next opener to repair.
struct Files {
    TempDir dir;
    std::string table = dir.file("t.DBF"), index = dir.file("t1.NTX");

    Files() {
        createTable(table, fields());
        WorkArea a;
        EXPECT_TRUE(a.open(table, OpenMode::Exclusive));
        for (const char* n : {"ANA", "BRUNO", "CARLOS", "DORA", "EVA", "FABIO", "GIL", "HELENA"}) {
            EXPECT_TRUE(a.append());
            a.putC("nome", n);
        }
        a.createIndex(index, "nome");
    }

    void leaveAbandonedAppend() const {
        const int code = runChild([this] {
            WorkArea a;
            if (!a.open(table, OpenMode::Shared))
                return 2;
            a.setIndex({index});
            ::_exit(a.append() ? 0 : 2);  // before the area would write the record
        });
        ASSERT_EQ(code, 0);
    }

    // Runs `body` in a child process; its exit code, or -1 when it does not end within `ms`
    // milliseconds (then `pid` names it).
    static int runChild(const std::function<int()>& body, int ms = 60000, pid_t* pid = nullptr) {
        const pid_t child = ::fork();
        if (child == 0) {
            int code = 3;
            try {
                code = body();
            } catch (const StoreError&) {
            }
            ::_exit(code);
        }
        if (pid != nullptr)
            *pid = child;
        return waitChild(child, ms);
    }

    static int waitChild(pid_t child, int ms = 60000) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        int status = 0;
        for (;;) {
            const pid_t r = ::waitpid(child, &status, WNOHANG);
            if (r == child)
                return WIFEXITED(status) ? WEXITSTATUS(status) : 99;
            if (r < 0 || std::chrono::steady_clock::now() > until)
                return -1;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    // This program opening the table with its index, in a process of its own.
    int openElsewhere(int ms = 60000, pid_t* pid = nullptr) const {
        return runChild(
            [this] {
                WorkArea a;
                if (!a.open(table, OpenMode::Shared))
                    return 2;
                a.setIndex({index});
                return 0;
            },
            ms, pid);
    }

    bool abandonedDeleted() const {
        const std::string b = store_test::readFile(table);
        const auto* f = reinterpret_cast<const unsigned char*>(b.data());
        return b[le16(f + 8) + 8 * le16(f + 10)] == '*';
    }

    // The index holds every record once under its key, nothing else.
    void expectIndexOfTable() const {
        const std::string b = store_test::readFile(table);
        const auto* f = reinterpret_cast<const unsigned char*>(b.data());
        const std::size_t hl = le16(f + 8), rl = le16(f + 10);
        std::vector<Item> want;
        for (std::size_t at = hl; at + rl <= b.size(); at += rl)
            want.emplace_back(b.substr(at + 1, kNameWidth), static_cast<RecNo>(want.size() + 1));
        std::vector<Item> have = leafItems(index);
        std::sort(want.begin(), want.end(), keyBefore);
        std::sort(have.begin(), have.end(), keyBefore);
        EXPECT_EQ(have, want);
    }
};

struct CutPoint {
    const char* name;
    int stepsDone;        // of kSteps, before the repair runs
    bool otherMidChange;  // the other program holds the record's lock: the repair waits for later
    bool indexLocked;     // ... and the index's: any opening waits to read it
};

void PrintTo(const CutPoint& c, std::ostream* os) {
    *os << c.name;
}

class RepairBesideAnotherProgram : public ::testing::TestWithParam<CutPoint> {};

// Another program renames record 3 while this program opens the files after a writer of its own
// ended mid-append; the repair runs between two of the other's steps.
TEST_P(RepairBesideAnotherProgram, NeverRebuildsTheIndexUnderAChangeInProgress) {
    Files files;
    Workstation other([&](Workstation& w) { otherProgram(w, files.table, files.index, 3, "ZECA"); });
    ASSERT_EQ(other.receive(), '.');
    files.leaveAbandonedAppend();

    const CutPoint& cut = GetParam();
    int step = 0;
    for (; step < cut.stepsDone; ++step) {
        other.send(kSteps[step]);
        ASSERT_EQ(other.receive(), 'y') << "step " << step;
    }
    pid_t repairer = -1;
    const int code = files.openElsewhere(cut.indexLocked ? 500 : 60000, &repairer);
    if (!cut.indexLocked) {
        EXPECT_EQ(code, 0);
        // The abandoned record is marked deleted by a repair that ran, and only by one.
        EXPECT_EQ(files.abandonedDeleted(), !cut.otherMidChange);
    }
    for (; step < static_cast<int>(std::size(kSteps)); ++step) {
        other.send(kSteps[step]);
        const char answer = other.receive();
        EXPECT_NE(answer, 'B') << "the other program found the tree broken at step " << step;
        ASSERT_EQ(answer, 'y') << "step " << step;
    }
    if (code == -1) {
        EXPECT_EQ(Files::waitChild(repairer), 0);
    }
    other.send('q');
    EXPECT_EQ(other.wait(), 0);

    // The mark stayed until a repair really ran: once the other program is done, an opening repairs.
    ASSERT_EQ(files.openElsewhere(), 0);
    EXPECT_TRUE(files.abandonedDeleted());
    files.expectIndexOfTable();
    WorkArea a;
    ASSERT_TRUE(a.open(files.table, OpenMode::Shared));
    a.setIndex({files.index});
    EXPECT_TRUE(a.seek("ZECA"));
    EXPECT_EQ(a.recNo(), 3u);
    EXPECT_FALSE(a.seek("CARLOS"));
}

INSTANTIATE_TEST_SUITE_P(
    Steps, RepairBesideAnotherProgram,
    ::testing::Values(CutPoint{"BeforeTheRecordLock", 0, false, false},
                      CutPoint{"RecordLocked", 1, true, false}, CutPoint{"RecordWritten", 2, true, false},
                      CutPoint{"IndexLocked", 3, true, true}, CutPoint{"KeyChanged", 5, true, false},
                      CutPoint{"RecordUnlocked", 6, false, false}),
    [](const ::testing::TestParamInfo<CutPoint>& i) { return std::string(i.param.name); });

// Another workstation of this program in the middle of a change, beside the mark a writer that ended
// mid-append left: an opening rebuilds nothing and keeps the marks; once that writer is done, the
// next opening repairs.
TEST(Repair, WaitsForAWriterOfThisProgramMidChangeAndRepairsOnceItIsDone) {
    enum class Writer { AppendedNotSaved, MarkOnly };
    const struct {
        const char* name;
        Writer writer;
    } cases[] = {
        {"a record appended and not yet saved", Writer::AppendedNotSaved},
        {"a change whose mark alone shows it", Writer::MarkOnly},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Files files;
        // The writer opens the files first: its own opening would repair what the other one leaves.
        Workstation writer([&](Workstation& w) {
            WorkArea a;
            if (!a.open(files.table, OpenMode::Shared))
                ::_exit(2);
            a.setIndex({files.index});
            w.send('o');
            if (w.receive(-1) != 'g')
                ::_exit(2);
            if (c.writer == Writer::AppendedNotSaved) {
                if (!a.append())
                    ::_exit(2);
                w.send('.');
                if (w.receive(-1) != 'q')
                    ::_exit(2);
                a.putC("nome", "NOVO");
                a.commit();
            } else {
                UpdateMark mark;
                mark.open(files.index);
                mark.set(UpdateMark::State::Changing, 3);
                w.send('.');
                if (w.receive(-1) != 'q')
                    ::_exit(2);
                mark.clear();
                mark.close();
            }
            a.close();
        });
        ASSERT_EQ(writer.receive(), 'o');
        files.leaveAbandonedAppend();
        writer.send('g');
        ASSERT_EQ(writer.receive(), '.');
        const std::string marks = UpdateMark::pathFor(files.index);
        const std::string indexBefore = store_test::readFile(files.index);
        const std::string marksBefore = store_test::readFile(marks);

        ASSERT_EQ(files.openElsewhere(), 0);
        EXPECT_FALSE(files.abandonedDeleted());
        EXPECT_EQ(store_test::readFile(files.index), indexBefore) << "the index was rebuilt";
        EXPECT_EQ(store_test::readFile(marks), marksBefore) << "the marks were cleared";

        writer.send('q');
        EXPECT_EQ(writer.wait(), 0);
        ASSERT_EQ(files.openElsewhere(), 0);
        EXPECT_TRUE(files.abandonedDeleted());
        files.expectIndexOfTable();
        UpdateMark left;
        left.open(files.index);
        EXPECT_TRUE(left.survey().left.empty());
        left.close();
    }
}

// A writer that appended a record and ended before rewriting the header's count: once the repair
// has marked that record deleted, the header counts it, as programs that trust the header read it.
TEST(Repair, AnAbandonedRecordTheHeaderDidNotCountIsCountedOnceMarkedDeleted) {
    Files files;
    files.leaveAbandonedAppend();
    std::string bytes = store_test::readFile(files.table);
    const auto* f = reinterpret_cast<const unsigned char*>(bytes.data());
    ASSERT_EQ(le32(f + 4), 9u);
    put32(reinterpret_cast<unsigned char*>(bytes.data()) + 4, 8);
    store_test::writeFile(files.table, bytes);

    ASSERT_EQ(files.openElsewhere(), 0);
    EXPECT_TRUE(files.abandonedDeleted());
    const std::string after = store_test::readFile(files.table);
    EXPECT_EQ(le32(reinterpret_cast<const unsigned char*>(after.data()) + 4), 9u);
    files.expectIndexOfTable();
}

// A repair cut short at any of its writes, also in the middle of writing its new tree aside: the
// next one repairs and leaves nothing beside the index but its marks.
TEST(Repair, ARepairCutShortLeavesNoFileBesideTheIndexOnceTheNextOneRan) {
    Files files;
    files.leaveAbandonedAppend();
    const std::vector<std::string> paths{files.table, files.index, files.index + ".marks"};
    std::vector<std::string> left;
    for (const std::string& p : paths)
        left.push_back(store_test::readFile(p));
    const auto namesInFolder = [&] {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(files.dir.path()))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    };
    int cuts = 0;
    for (std::uint64_t m = 1; m < 200; ++m) {
        for (std::size_t i = 0; i < paths.size(); ++i)
            store_test::writeFile(paths[i], left[i]);
        const int code = Files::runChild([&] {
            OsFile::exitAtWrite(m);
            WorkArea a;
            if (!a.open(files.table, OpenMode::Shared))
                return 2;
            a.setIndex({files.index});
            return 0;
        });
        if (code == 0)
            break;
        ASSERT_EQ(code, OsFile::kCutExitCode) << "write " << m;
        ++cuts;
        // What a repair killed after putting its new tree in place, before removing it, leaves.
        pid_t gone = 0;
        ASSERT_EQ(Files::runChild([] { return 0; }, 60000, &gone), 0);
        store_test::writeFile(files.index + "." + std::to_string(gone) + ".rebuilt", "x");

        ASSERT_EQ(files.openElsewhere(), 0) << "write " << m;
        EXPECT_EQ(namesInFolder(), (std::vector<std::string>{"t.DBF", "t1.NTX", "t1.NTX.marks"}))
            << "repair cut at write " << m;
        EXPECT_TRUE(files.abandonedDeleted());
        files.expectIndexOfTable();
    }
    EXPECT_GT(cuts, 3);
}

}  // namespace
