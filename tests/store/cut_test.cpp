// A writer that ends at any single write (a kill, a crash) loses no saved record: a scripted
// workload is cut at its 1st, 2nd, ... write in a child process; the parent then reads the files as
// another program would, and once more after this program opened them (and repaired them).
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>

#include "store/key_order.h"
#include "store/os_file.h"
#include "store/work_area.h"
#include "store_test_util.h"

using namespace store;
using store_test::TempDir;

namespace {

// A 250-byte key gives index pages of two keys, a 100-byte key pages of eight: a few dozen records
// make trees of several levels whose pages split, borrow and merge often.
constexpr std::size_t kNameWidth = 250, kCodeWidth = 100;

std::vector<FieldDef> fields() {
    return {{"nome", FieldType::Character, static_cast<int>(kNameWidth), 0},
            {"codigo", FieldType::Character, static_cast<int>(kCodeWidth), 0}};
}

struct Rec {
    std::string nome, codigo;
    bool deleted = false;
    bool operator==(const Rec&) const = default;
};

struct Op {
    enum Kind { Append, Change, Delete } kind;
    RecNo recno;               // Change and Delete
    std::string nome, codigo;  // empty: unchanged (Change)
};

std::string name(int i) {
    char b[32];
    std::snprintf(b, sizeof b, "NOME %03d", i);
    return b;
}

std::vector<Rec> initialRecords() {
    std::vector<Rec> recs;
    for (int i = 0; i < 10; ++i)
        recs.push_back({name((i * 37) % 100), "C" + std::to_string((i * 5) % 13), false});
    return recs;
}

// Appends that split leaf and inner pages, changes that move keys across the trees (their pages
// borrow and merge), deletions, then appends that take pages from the free list.
std::vector<Op> script() {
    std::vector<Op> ops;
    for (int i = 0; i < 14; ++i)
        ops.push_back({Op::Append, 0, name((i * 53 + 11) % 100), "C" + std::to_string((i * 7) % 11)});
    for (RecNo r : {3u, 12u, 5u, 20u, 1u, 17u, 8u, 22u})
        ops.push_back({Op::Change, r, "ZZ " + std::to_string(r), r % 2 ? "X" + std::to_string(r) : ""});
    ops.push_back({Op::Delete, 6, "", ""});
    ops.push_back({Op::Change, 14, "", "A0"});
    ops.push_back({Op::Delete, 2, "", ""});
    for (RecNo r : {4u, 9u, 11u, 13u, 15u, 16u})
        ops.push_back({Op::Change, r, "A " + std::to_string(r), "Z" + std::to_string(r)});
    for (int i = 0; i < 5; ++i)
        ops.push_back({Op::Append, 0, name(i * 3 + 1), "D" + std::to_string(i)});
    return ops;
}

Rec applied(Rec rec, const Op& op) {
    if (op.kind == Op::Delete)
        rec.deleted = true;
    if (!op.nome.empty())
        rec.nome = op.nome;
    if (!op.codigo.empty())
        rec.codigo = op.codigo;
    return rec;
}

std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string b(std::filesystem::file_size(path), '\0');
    in.read(b.data(), static_cast<std::streamsize>(b.size()));
    return b;
}

std::uint32_t le(const std::string& b, std::size_t at, int bytes) {
    std::uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | static_cast<unsigned char>(b[at + static_cast<std::size_t>(i)]);
    return v;
}

// The records of a table file, read as another program reads them.
std::vector<std::string> tableRecords(const std::string& path) {
    const std::string b = readBytes(path);
    const std::size_t hl = le(b, 8, 2), rl = le(b, 10, 2);
    std::vector<std::string> recs;
    for (std::size_t at = hl; at + rl <= b.size(); at += rl)
        recs.push_back(b.substr(at, rl));
    return recs;
}

Rec decode(const std::string& raw) {
    auto trim = [](std::string s) { return s.erase(s.find_last_not_of(' ') + 1); };
    return {trim(raw.substr(1, kNameWidth)), trim(raw.substr(1 + kNameWidth, kCodeWidth)), raw[0] == '*'};
}

std::string keyOf(const std::string& raw, int index) {
    return index == 0 ? raw.substr(1, kNameWidth) : raw.substr(1 + kNameWidth, kCodeWidth);
}

using Item = std::pair<std::string, RecNo>;

// The items of an index file in tree order, read as another program reads them; throws on a
// damaged tree.
std::vector<Item> indexItems(const std::string& path) {
    const std::string b = readBytes(path);
    const std::size_t keySize = le(b, 14, 2);
    std::vector<Item> items;
    std::function<void(std::uint32_t, int)> walk = [&](std::uint32_t off, int depth) {
        if (off == 0 || off % 1024 != 0 || off + 1024 > b.size() || depth > 40)
            throw std::runtime_error("damaged tree at page " + std::to_string(off));
        const std::uint32_t n = le(b, off, 2);
        for (std::uint32_t i = 0; i <= n; ++i) {
            const std::size_t item = off + le(b, off + 2 + 2 * i, 2);
            if (const std::uint32_t child = le(b, item, 4))
                walk(child, depth + 1);
            if (i < n)
                items.emplace_back(b.substr(item + 8, keySize), le(b, item + 4, 4));
        }
    };
    walk(le(b, 4, 4), 0);
    return items;
}

bool keyBefore(const Item& a, const Item& b) {
    const int c = compareKeys(a.first.data(), b.first.data(), a.first.size());
    return c != 0 ? c < 0 : a.second < b.second;
}

// Files mapped (local disks) or read and written only (network shares), opened shared or exclusively.
struct Way {
    bool mapped;
    OpenMode mode;
};

void PrintTo(const Way& w, std::ostream* os) {
    *os << (w.mapped ? "mapped, " : "read and written, ")
        << (w.mode == OpenMode::Shared ? "shared" : "exclusive");
}

class Cut : public ::testing::TestWithParam<Way> {
  protected:
    static OpenMode mode() { return GetParam().mode; }

    void SetUp() override {
        OsFile::setMapping(GetParam().mapped ? OsFile::Mapping::Always : OsFile::Mapping::Never);
        table = dir.file("cut.DBF");
        indexes = {dir.file("cut1.NTX"), dir.file("cut2.NTX")};
        createTable(table, fields());
        WorkArea a;
        ASSERT_TRUE(a.open(table, OpenMode::Exclusive));
        for (const Rec& r : initialRecords()) {
            ASSERT_TRUE(a.append());
            a.putC("nome", r.nome);
            a.putC("codigo", r.codigo);
        }
        a.createIndex(indexes[1], "codigo");
        a.createIndex(indexes[0], "nome");
        a.close();
        for (const std::string& p : allFiles())
            pristine.push_back(readBytes(p));
        startLauncher();
    }
    void TearDown() override {
        stopLauncher();
        OsFile::setMapping(OsFile::Mapping::AfterManyReads);
    }

    std::vector<std::string> allFiles() const { return {table, indexes[0], indexes[1]}; }

    void restore() {
        const std::vector<std::string> files = allFiles();
        for (std::size_t i = 0; i < files.size(); ++i)
            store_test::writeFile(files[i], pristine[i]);
        for (const std::string& ix : indexes)
            std::filesystem::remove(ix + ".marks");
    }

    // The workload, run by the child; reports each finished operation on `out`.
    [[noreturn]] void workload(int out) {
        try {
            WorkArea a;
            if (!a.open(table, mode()))
                ::_exit(2);
            a.setIndex(indexes);
            int done = 0;
            for (const Op& op : script()) {
                if (op.kind == Op::Append) {
                    if (!a.append())
                        ::_exit(2);
                } else {
                    a.goTo(op.recno);
                    if (!a.lockRecord())
                        ::_exit(2);
                }
                if (op.kind == Op::Delete)
                    a.markDeleted();
                if (!op.nome.empty())
                    a.putC("nome", op.nome);
                if (!op.codigo.empty())
                    a.putC("codigo", op.codigo);
                a.flush();  // a commit writes the same and forces it to disk, which a kill does not undo
                ++done;
                a.unlock();
                if (::write(out, &done, sizeof done) != sizeof done)
                    ::_exit(2);
            }
            a.close();
        } catch (const StoreError&) {
            ::_exit(3);
        }
        ::_exit(0);
    }

    // This program opening the files (and repairing them), run by the child.
    [[noreturn]] void reopen() {
        try {
            WorkArea a;
            if (!a.open(table, mode()))
                ::_exit(2);
            a.setIndex(indexes);
            a.close();
        } catch (const StoreError&) {
            ::_exit(3);
        }
        ::_exit(0);
    }

    // Runs the workload cut at write n in a child; gives its exit code and the operations it finished.
    static int runCut(std::uint64_t n, int& finished, const std::function<void(int)>& work) {
        int fds[2];
        if (::pipe(fds) != 0)
            return -1;
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(fds[0]);
            OsFile::exitAtWrite(n);
            work(fds[1]);
            ::_exit(0);
        }
        ::close(fds[1]);
        finished = 0;
        int v = 0;
        while (::read(fds[0], &v, sizeof v) == sizeof v)
            finished = v;
        ::close(fds[0]);
        int status = 0;
        ::waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // The children are forked by a launcher forked at the start, while this process is small: a
    // fork copies the page tables of all the memory the parent has touched.
    void startLauncher() {
        int cmd[2], res[2];
        ASSERT_EQ(::pipe(cmd), 0);
        ASSERT_EQ(::pipe(res), 0);
        launcher = ::fork();
        ASSERT_GE(launcher, 0);
        if (launcher == 0) {
            ::close(cmd[1]);
            ::close(res[0]);
            std::uint64_t command[2] = {0, 0};  // write n, what to run
            while (::read(cmd[0], command, sizeof command) == sizeof command) {
                int result[2] = {0, 0};
                result[0] = runCut(command[0], result[1], [this, &command](int out) {
                    if (command[1] == kReopen)
                        reopen();
                    workload(out);
                });
                if (::write(res[1], result, sizeof result) != sizeof result)
                    break;
            }
            ::_exit(0);
        }
        ::close(cmd[0]);
        ::close(res[1]);
        toLauncher = cmd[1];
        fromLauncher = res[0];
    }

    void stopLauncher() {
        if (launcher <= 0)
            return;
        ::close(toLauncher);
        ::close(fromLauncher);
        int status = 0;
        ::waitpid(launcher, &status, 0);
        launcher = 0;
    }

    static constexpr std::uint64_t kWorkload = 0, kReopen = 1;

    int cutAt(std::uint64_t n, int& finished, std::uint64_t what = kWorkload) {
        int result[2] = {-1, 0};
        const std::uint64_t command[2] = {n, what};
        if (::write(toLauncher, command, sizeof command) != sizeof command ||
            ::read(fromLauncher, result, sizeof result) != sizeof result)
            return -1;
        finished = result[1];
        return result[0];
    }

    // The files as a cut left them, marks included.
    std::vector<std::pair<std::string, std::string>> snapshot() const {
        std::vector<std::pair<std::string, std::string>> files;
        for (const std::string& p :
             {table, indexes[0], indexes[1], indexes[0] + ".marks", indexes[1] + ".marks"})
            if (std::filesystem::exists(p))
                files.emplace_back(p, readBytes(p));
        return files;
    }

    void putBack(const std::vector<std::pair<std::string, std::string>>& files) {
        for (const std::string& ix : indexes)
            std::filesystem::remove(ix + ".marks");
        for (const auto& [path, bytes] : files)
            store_test::writeFile(path, bytes);
    }

    // The repair of what the cut at write n left is itself cut at each of its writes; the next
    // opening must still find everything. Gives the cuts tried, or -1 on a fault.
    long cutRepairs(int finished, std::uint64_t n) {
        const auto left = snapshot();
        long tried = 0;
        for (std::uint64_t m = 1; m < 1000; ++m) {
            putBack(left);
            int ignored = 0;
            const int code = cutAt(m, ignored, kReopen);
            if (code == 0)
                break;
            EXPECT_EQ(code, OsFile::kCutExitCode) << "repair at write " << m;
            if (code != OsFile::kCutExitCode || !check(finished, n))
                return -1;
            ++tried;
        }
        putBack(left);
        return tried;
    }

    // Checks the files left by a cut after `finished` operations; false on the first fault.
    bool check(int finished, std::uint64_t n) {
        SCOPED_TRACE("cut at write " + std::to_string(n) + " after " + std::to_string(finished) +
                     " operations");
        const std::vector<Op> ops = script();
        std::vector<Rec> saved = initialRecords();
        for (int i = 0; i < finished; ++i) {
            const Op& op = ops[static_cast<std::size_t>(i)];
            if (op.kind == Op::Append)
                saved.push_back({op.nome, op.codigo, false});
            else
                saved[op.recno - 1] = applied(saved[op.recno - 1], op);
        }
        const Op* cut = static_cast<std::size_t>(finished) < ops.size()
                            ? &ops[static_cast<std::size_t>(finished)]
                            : nullptr;
        // A saved record holds what was saved, or what the cut operation was writing.
        auto recordOk = [&](RecNo r, const Rec& got) {
            const Rec& want = saved[r - 1];
            return got == want ||
                   (cut && cut->kind != Op::Append && cut->recno == r && got == applied(want, *cut));
        };
        const auto savedCount = static_cast<RecNo>(saved.size());

        // As another program finds the files: every saved record reachable by its key.
        {
            const std::vector<std::string> recs = tableRecords(table);
            EXPECT_GE(recs.size(), saved.size());
            if (recs.size() < saved.size())
                return false;
            for (int k = 0; k < 2; ++k) {
                std::vector<Item> items;
                try {
                    items = indexItems(indexes[static_cast<std::size_t>(k)]);
                } catch (const std::runtime_error& e) {
                    ADD_FAILURE() << e.what();
                    return false;
                }
                std::sort(items.begin(), items.end());
                for (RecNo r = 1; r <= savedCount; ++r) {
                    const Item want{keyOf(recs[r - 1], k), r};
                    if (!std::binary_search(items.begin(), items.end(), want)) {
                        ADD_FAILURE() << "record " << r << " is missing from index " << k + 1;
                        return false;
                    }
                }
            }
        }

        // This program opens them: the indexes are those a fresh build from the table gives.
        {
            WorkArea a;
            if (!a.open(table, mode())) {
                ADD_FAILURE() << "table in use";
                return false;
            }
            a.setIndex(indexes);
            for (int k = 1; k <= 2; ++k) {
                a.setOrder(k);
                RecNo seen = 0;
                for (a.goTop(); !a.eof(); a.skip())
                    ++seen;
                EXPECT_EQ(seen, a.recCount());
            }
        }
        const std::vector<std::string> recs = tableRecords(table);
        bool ok = true;
        for (RecNo r = 1; r <= recs.size(); ++r) {
            const Rec got = decode(recs[r - 1]);
            if (r <= savedCount) {
                if (!recordOk(r, got)) {
                    ADD_FAILURE() << "record " << r << " holds \"" << got.nome << "\"";
                    ok = false;
                }
            } else {
                // The cut append: written whole, or left blank and marked deleted.
                const bool whole = cut && cut->kind == Op::Append && r == savedCount + 1 &&
                                   got == Rec{cut->nome, cut->codigo, false};
                const bool abandoned = got == Rec{"", "", true};
                if (!whole && !abandoned) {
                    ADD_FAILURE() << "record " << r << " after the saved ones holds \"" << got.nome << "\", "
                                  << (got.deleted ? "deleted" : "not deleted");
                    ok = false;
                }
            }
        }
        for (int k = 0; k < 2; ++k) {
            std::vector<Item> items;
            try {
                items = indexItems(indexes[static_cast<std::size_t>(k)]);
            } catch (const std::runtime_error& e) {
                ADD_FAILURE() << e.what();
                return false;
            }
            for (std::size_t i = 1; i < items.size(); ++i) {
                if (keyBefore(items[i], items[i - 1]) && items[i].first != items[i - 1].first) {
                    ADD_FAILURE() << "index " << k + 1 << " out of key order at item " << i;
                    return false;
                }
            }
            std::vector<Item> want;
            for (RecNo r = 1; r <= recs.size(); ++r)
                want.emplace_back(keyOf(recs[r - 1], k), r);
            std::sort(items.begin(), items.end(), keyBefore);
            std::sort(want.begin(), want.end(), keyBefore);
            if (items != want) {
                ADD_FAILURE() << "index " << k + 1 << " differs from a fresh build: " << items.size()
                              << " items, " << want.size() << " records";
                ok = false;
            }
        }
        return ok;
    }

    TempDir dir;
    std::string table;
    std::vector<std::string> indexes;
    std::vector<std::string> pristine;  // the files before the workload
    pid_t launcher = 0;
    int toLauncher = -1, fromLauncher = -1;
};

TEST_P(Cut, AWriterEndedAtAnyWriteLosesNoSavedRecord) {
    std::uint64_t n = 1;
    long repairCuts = 0;
    for (; n < 20000; ++n) {
        restore();
        int finished = 0;
        const int code = cutAt(n, finished);
        if (code == 0)
            break;  // the workload ran to its end before write n
        ASSERT_EQ(code, OsFile::kCutExitCode) << "at write " << n;
        if (n % 40 == 0) {
            const long tried = cutRepairs(finished, n);
            ASSERT_GE(tried, 0);
            repairCuts += tried;
        }
        ASSERT_TRUE(check(finished, n));
    }
    EXPECT_GT(n, 300u);  // the cuts covered the whole workload, splits and merges included
    EXPECT_GT(repairCuts, 0);
    std::printf("cut points tried: %llu in the workload, %ld in repairs\n",
                static_cast<unsigned long long>(n - 1), repairCuts);
}

INSTANTIATE_TEST_SUITE_P(Files, Cut,
                         ::testing::Values(Way{true, OpenMode::Shared}, Way{false, OpenMode::Shared},
                                           Way{true, OpenMode::Exclusive}),
                         [](const ::testing::TestParamInfo<Way>& i) {
                             return std::string(i.param.mapped ? "Mapped" : "ReadWrite") +
                                    (i.param.mode == OpenMode::Shared ? "" : "Exclusive");
                         });

}  // namespace

namespace {

// A writer that ended after appending a blank record, and one still typing its new record: the
// repair waits while the live writer is at work, then marks only the abandoned record deleted.
TEST(Marks, TheRepairWaitsForAWriterStillAtWorkAndDeletesOnlyTheAbandonedRecord) {
    TempDir dir;
    const std::string table = dir.file("t.DBF"), index = dir.file("t1.NTX");
    createTable(table, fields());
    {
        WorkArea a;
        ASSERT_TRUE(a.open(table, OpenMode::Exclusive));
        for (const char* n : {"ANA", "BRUNO", "CARLOS"}) {
            ASSERT_TRUE(a.append());
            a.putC("nome", n);
        }
        a.createIndex(index, "nome");
    }
    const auto openShared = [&](WorkArea& a) {
        ASSERT_TRUE(a.open(table, OpenMode::Shared));
        a.setIndex({index});
    };
    // A writer opens the files and waits; record 4 is then appended by a writer that ends before
    // writing it; record 5 by the first writer, still at work.
    int ready[2], go[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(go), 0);
    const pid_t live = ::fork();
    if (live == 0) {
        char c = 0;
        WorkArea a;
        if (!a.open(table, OpenMode::Shared))
            ::_exit(2);
        a.setIndex({index});
        if (::write(ready[1], "o", 1) != 1 || ::read(go[0], &c, 1) != 1)
            ::_exit(2);
        if (!a.append() || ::write(ready[1], "r", 1) != 1 || ::read(go[0], &c, 1) != 1)
            ::_exit(2);
        a.putC("nome", "NOVO");
        a.close();
        ::_exit(0);
    }
    char c = 0;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    const pid_t dead = ::fork();
    if (dead == 0) {
        WorkArea a;
        if (!a.open(table, OpenMode::Shared))
            ::_exit(2);
        a.setIndex({index});
        ::_exit(a.append() ? 0 : 2);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(dead, &status, 0), dead);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_EQ(::write(go[1], "a", 1), 1);
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    {
        WorkArea a;
        openShared(a);
        EXPECT_EQ(a.recCount(), 5u);
        a.goTo(4);
        EXPECT_FALSE(a.deleted());
        a.goTo(5);
        EXPECT_FALSE(a.deleted());
    }
    ASSERT_EQ(::write(go[1], "g", 1), 1);
    ASSERT_EQ(::waitpid(live, &status, 0), live);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    for (int fd : {ready[0], ready[1], go[0], go[1]})
        ::close(fd);

    WorkArea a;
    openShared(a);
    a.goTo(4);
    EXPECT_TRUE(a.deleted());
    a.goTo(5);
    EXPECT_FALSE(a.deleted());
    EXPECT_TRUE(a.seek("NOVO"));
    EXPECT_EQ(a.recNo(), 5u);
    a.close();
    std::vector<Item> items = indexItems(index);
    std::vector<RecNo> recnos;
    for (const Item& i : items)
        recnos.push_back(i.second);
    EXPECT_EQ(recnos, (std::vector<RecNo>{4, 1, 2, 3, 5}));  // the blank key first
}

}  // namespace
