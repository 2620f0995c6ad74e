// A data folder that other accounts and workstations change under an open table: a save into a
// table that is no longer at its path fails instead of looking done, files written aside by a writer
// that died are removed by the next opening, and a refusal for lack of permission says so.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "store/os_file.h"
#include "store/warnings.h"
#include "store/work_area.h"
#include "store_test_util.h"

using namespace store;
using store_test::TempDir;

namespace {

namespace fs = std::filesystem;

// Serves both as the field name given to putC and getC and as the key expression given to
// createIndex.
constexpr const char* kKey = "un_nometel";

// Every file of a folder by name, with its bytes.
std::map<std::string, std::string> filesIn(const fs::path& folder) {
    // A map keeps the names sorted, so two snapshots compare equal whatever order the directory
    // lists its entries in.
    std::map<std::string, std::string> files;
    for (const auto& e : fs::directory_iterator(folder))
        files[e.path().filename().string()] = store_test::readFile(e.path().string());
    return files;
}

// A contacts table with its name index and two contacts, in a data folder of its own.
struct DataFolder {
    // Members are initialised in the order they are declared and the paths below are built from
    // root, so root has to stay first.
    TempDir root;
    fs::path folder = root.path() / "dados";
    std::string table = (folder / "agenda.dbf").string();
    std::string index = (folder / "agenda1.ntx").string();

    // Fills the table through an exclusive opening and closes it, so that each test can open it in
    // the mode it needs. The index is built after the appends, from records already there. The
    // checks are EXPECT because ASSERT returns from the function, which a constructor does not
    // allow.
    DataFolder() {
        fs::create_directory(folder);
        createTable(table, store_test::agendaFields());
        WorkArea a;
        EXPECT_TRUE(a.open(table, OpenMode::Exclusive));
        for (const char* name : {"ANA", "BRUNO"}) {
            EXPECT_TRUE(a.append());
            a.putC(kKey, name);
        }
        a.createIndex(index, kKey);
        a.close();
    }

    // A failed ASSERT here ends only this helper; the calling test goes on to its next statement.
    void open(WorkArea& a) const {
        ASSERT_TRUE(a.open(table, OpenMode::Shared));
        a.setIndex({index});
    }
};

// --- A save into a table that is no longer at its path ---------------------------------------------

enum class Gone { ReplacedByACopy, Deleted, FolderRenamed };
// NewContact saves through append; ChangedContact locks the first record and rewrites its name.
// Both then go through the same putC and commit.
enum class Save { NewContact, ChangedContact };

struct GoneCase {
    const char* name;
    Gone gone;
    Save save;
};

class SaveIntoAGoneTable : public ::testing::TestWithParam<GoneCase> {};

TEST_P(SaveIntoAGoneTable, EndsWithAnErrorNamingItAndWritesNothingIntoTheOldFile) {
    const GoneCase& c = GetParam();
    DataFolder data;
    WorkArea a;
    data.open(a);

    // The old files stay reachable through links of their own.
    const fs::path kept = data.root.path() / "kept";
    // A hard link is a second name for the same file on disk. Whatever the area still writes
    // through its open handles therefore shows up here, even after the name in the data folder is
    // gone or belongs to another file.
    fs::create_directory(kept);
    fs::create_hard_link(data.table, kept / "agenda.dbf");
    fs::create_hard_link(data.index, kept / "agenda1.ntx");
    // Taken after the opening, so that anything the opening itself writes is not counted against
    // the save.
    const auto before = filesIn(kept);

    const fs::path renamed = data.root.path() / "dados-antigos";
    switch (c.gone) {
        case Gone::ReplacedByACopy: {
            // As a backup restored over the folder: a new file renamed over the table.
            const std::string copy = data.table + ".restored";
            // The copy has the same bytes as the table, so neither size nor content tells them
            // apart; only the identity of the file at the path has changed.
            store_test::writeFile(copy, store_test::readFile(data.table));
            fs::rename(copy, data.table);
            break;
        }
        case Gone::Deleted:
            fs::remove(data.table);
            break;
        // The files move along with their folder and stay the same files, but the paths the area
        // was opened with lead nowhere.
        case Gone::FolderRenamed:
            fs::rename(data.folder, renamed);
            break;
    }
    // The second snapshot covers what the save might create or change at the visible place, such
    // as a new table at the old path or a file left beside it.
    const auto afterEvent = filesIn(c.gone == Gone::FolderRenamed ? renamed : data.folder);

    // The whole save is inside the try, because the error may come from append, from the lock or
    // from commit; the test asks only that it comes before the save ends.
    try {
        if (c.save == Save::NewContact) {
            ASSERT_TRUE(a.append());
        } else {
            a.goTop();
            ASSERT_TRUE(a.lockRecord());
        }
        a.putC(kKey, "CARLA");
        a.commit();
        // Reached only when no call threw. ADD_FAILURE records the failure without leaving the
        // test, so the comparisons of the folders below still run.
        ADD_FAILURE() << "the save looked done";
    } catch (const StoreError& e) {
        const std::string what = e.what();
        // With the folder gone the error names the folder; in the two other cases it names the
        // table, and the text tells a removal from a replacement.
        if (c.gone == Gone::FolderRenamed) {
            EXPECT_EQ(e.file(), data.folder.string());
            EXPECT_NE(what.find("a pasta de dados não foi encontrada"), std::string::npos) << what;
        } else {
            EXPECT_EQ(e.file(), data.table);
            EXPECT_NE(what.find(c.gone == Gone::Deleted ? "foi removido enquanto estava em uso"
                                                        : "foi substituído por outro enquanto estava em uso"),
                      std::string::npos)
                << what;
        }
        EXPECT_NE(what.find("a gravação não foi feita"), std::string::npos) << what;
    }
    EXPECT_EQ(filesIn(kept), before) << "written into the old table or index";
    EXPECT_EQ(filesIn(c.gone == Gone::FolderRenamed ? renamed : data.folder), afterEvent)
        << "written into the data folder";
}

// The name of each case becomes the end of the test's name, so it must be unique and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, SaveIntoAGoneTable,
    ::testing::Values(GoneCase{"ReplacedByACopyNewContact", Gone::ReplacedByACopy, Save::NewContact},
                      GoneCase{"ReplacedByACopyChangedContact", Gone::ReplacedByACopy, Save::ChangedContact},
                      GoneCase{"DeletedNewContact", Gone::Deleted, Save::NewContact},
                      GoneCase{"DeletedChangedContact", Gone::Deleted, Save::ChangedContact},
                      GoneCase{"FolderRenamedNewContact", Gone::FolderRenamed, Save::NewContact},
                      GoneCase{"FolderRenamedChangedContact", Gone::FolderRenamed, Save::ChangedContact}),
    [](const ::testing::TestParamInfo<GoneCase>& i) { return std::string(i.param.name); });

// The parameterised suite is registered with the prefix Cases/, so plain tests can share its name
// without mixing fixtures.
TEST(SaveIntoAGoneTable, AChangeWrittenByAMoveIsCaughtAtTheCommit) {
    DataFolder data;
    WorkArea a;
    data.open(a);
    a.goTop();
    ASSERT_TRUE(a.lockRecord());
    a.putC(kKey, "ANA MARIA");
    a.skip(0);  // writes the change: the table is still in place
    const std::string copy = data.table + ".restored";
    store_test::writeFile(copy, store_test::readFile(data.table));
    fs::rename(copy, data.table);
    // The write at skip(0) passed, so this error shows that commit looks at the path again and
    // does not rely on the earlier check.
    EXPECT_THROW(a.commit(), StoreError);
}

TEST(SaveIntoAGoneTable, TheTableInPlaceSavesAsBeforeAndAPackedTableStaysWritable) {
    DataFolder data;
    {
        WorkArea a;
        data.open(a);
        ASSERT_TRUE(a.append());
        a.putC(kKey, "CARLA");
        a.commit();
        a.unlock();
    }
    // The reorganisation renames a new file over the table it holds, then writes on.
    WorkArea x;
    // The shared area above went out of scope with its block, which leaves the table free for an
    // exclusive opening.
    ASSERT_TRUE(x.open(data.table, OpenMode::Exclusive));
    x.goTop();
    // No index is set on x, so goTop stands on record 1, ANA, and that is the record pack drops.
    x.markDeleted();
    x.pack();
    // After the pack the file at the path is no longer the one x opened. The append must still
    // pass, so the area has to take the file it put there itself as its own.
    ASSERT_TRUE(x.append());
    x.putC(kKey, "DANIEL");
    x.commit();
    x.close();

    WorkArea r;
    ASSERT_TRUE(r.open(data.table, OpenMode::Shared));
    std::vector<std::string> names;
    for (r.goTop(); !r.eof(); r.skip())
        names.push_back(r.getC(kKey).substr(0, 6));
    // Without an index the walk follows record order: BRUNO and CARLA move up, and DANIEL comes
    // after them. Names come back padded with spaces to the field width, hence the cut to six
    // characters.
    EXPECT_EQ(names, (std::vector<std::string>{"BRUNO ", "CARLA ", "DANIEL"}));
}

// --- Files written aside by a writer that ended --------------------------------------------------

std::vector<std::string> namesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& [name, bytes] : filesIn(folder))
        names.push_back(name);
    return names;
}

bool isAside(const std::string& name) {
    // The length test leaves out a file called just ".tmp", which has no name before the ending.
    return name.size() > 4 && name.ends_with(".tmp");
}

std::vector<std::string> asideIn(const fs::path& folder) {
    std::vector<std::string> found;
    for (const std::string& name : namesIn(folder))
        if (isAside(name))
            found.push_back(name);
    return found;
}

// Runs `work` in a child process that ends at its first counted write; gives the exit code.
int cutAtFirstWrite(const std::function<void()>& work) {
    // Exit codes seen by the caller: OsFile::kCutExitCode when the cut came, 0 when the work ended
    // without one, 3 when it threw, 99 when a signal ended the child, and whatever code the work
    // itself passes to _exit.
    const pid_t pid = ::fork();
    if (pid == 0) {
        // Set after the fork, so the cut applies to the child alone and the test's own writes go
        // on.
        OsFile::exitAtWrite(1);
        try {
            work();
        } catch (...) {
            ::_exit(3);
        }
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 99;
}

enum class Cut { Pack, IndexBuild };
enum class Finder { SharedOpening, Reorganisation };

struct LeftCase {
    const char* name;
    Cut cut;
    Finder finder;
};

class LeftAside : public ::testing::TestWithParam<LeftCase> {};

// The child is cut during a pack or an index build, and the parent then looks for the file it
// left. The four cases cross what was cut with who comes next.
TEST_P(LeftAside, AWriterCutShortLeavesAFileThatTheNextOpeningOrReorganisationRemoves) {
    const LeftCase& c = GetParam();
    DataFolder data;
    const std::string table = data.table;
    const std::string index = data.index;
    const int code = cutAtFirstWrite([&] {
        WorkArea a;
        if (!a.open(table, OpenMode::Exclusive))
            ::_exit(2);
        if (c.cut == Cut::Pack)
            a.pack();
        else
            a.createIndex(index, kKey);
    });
    // Any other code means the work never reached the cut, and the file looked for below would
    // prove nothing.
    ASSERT_EQ(code, OsFile::kCutExitCode);
    const std::vector<std::string> left = asideIn(data.folder);
    ASSERT_EQ(left.size(), 1u);
    // The file written aside carries the full name of the file it was meant for, followed by a
    // dot, so its prefix tells which work left it.
    EXPECT_TRUE(left.front().starts_with(c.cut == Cut::Pack ? "agenda.dbf." : "agenda1.ntx."))
        << left.front();

    WorkArea a;
    if (c.finder == Finder::SharedOpening) {
        // Opens the table and sets the index as well, so leftovers of both kinds get their chance
        // to be found.
        data.open(a);
    } else {
        ASSERT_TRUE(a.open(data.table, OpenMode::Exclusive));
        a.pack();
        a.createIndex(data.index, kKey);
    }
    EXPECT_EQ(asideIn(data.folder), std::vector<std::string>{});
    // Both contacts are still there: the cut pack had not touched the table itself.
    EXPECT_EQ(a.recCount(), 2u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LeftAside,
    ::testing::Values(LeftCase{"PackFoundByAnOpening", Cut::Pack, Finder::SharedOpening},
                      LeftCase{"PackFoundByAReorganisation", Cut::Pack, Finder::Reorganisation},
                      LeftCase{"IndexBuildFoundByAnOpening", Cut::IndexBuild, Finder::SharedOpening},
                      LeftCase{"IndexBuildFoundByAReorganisation", Cut::IndexBuild, Finder::Reorganisation}),
    [](const ::testing::TestParamInfo<LeftCase>& i) { return std::string(i.param.name); });

TEST(LeftAside, AFileAWriterStillHoldsStaysUntilItsWriterIsGone) {
    DataFolder data;
    const std::string table = data.table;
    // Another process that has made its file beside the table and is still writing it.
    store_test::Workstation writer([&](store_test::Workstation& self) {
        OsFile out;
        out.createAside(table);
        out.write(0, "x", 1);
        // Sent only once the file exists and holds a byte, so the parent cannot look too early.
        self.send('w');
        // Keeps the child alive, and its file held, until the parent sends a letter, closes its
        // end or a minute passes.
        self.receive(60000);
    });
    ASSERT_EQ(writer.receive(), 'w');
    const std::vector<std::string> held = asideIn(data.folder);
    ASSERT_EQ(held.size(), 1u);
    {
        WorkArea a;
        data.open(a);
    }
    {
        // So does a reorganisation's own file written aside.
        OsFile mine;
        mine.createAside(table);
        mine.discard();
    }
    // Compares names and not just the count, so a held file swapped for another one would be
    // noticed.
    EXPECT_EQ(asideIn(data.folder), held);

    writer.send('q');
    // Waiting for the process to end comes before the next opening; until then the file may still
    // be held and would rightly stay.
    writer.wait();
    WorkArea a;
    data.open(a);
    EXPECT_EQ(asideIn(data.folder), std::vector<std::string>{});
}

// --- Refusals for lack of permission --------------------------------------------------------------

constexpr uid_t kNobody = 65534;

// Runs `work` in a child process without the rights of the test's account (as root: as nobody),
// in `folder`; gives what it sends back.
std::string asAnotherAccount(const fs::path& folder, const std::function<std::string()>& work) {
    int pipe[2];
    if (::pipe(pipe) != 0)
        return "no pipe";
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(pipe[0]);
        std::string said;
        // The folder is entered before the rights are dropped: its parent was made by mkdtemp for
        // the owner alone, so the other account could not reach it by a full path. This is why the
        // work uses bare file names. The groups go before the user, since after setuid the process
        // may no longer change them.
        if (::chdir(folder.c_str()) != 0) {
            said = "no chdir";
        } else if (::geteuid() == 0 &&
                   (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) {
            said = "no other account";
        } else {
            try {
                said = work();
            } catch (const std::exception& e) {
                // An error's text travels the same way as a normal answer, so the caller tests one
                // string in both cases.
                said = e.what();
            }
        }
        [[maybe_unused]] const ssize_t n = ::write(pipe[1], said.data(), said.size());
        ::_exit(0);
    }
    ::close(pipe[1]);
    // The read loop ends when no process holds the write end any more. The parent must have closed
    // its own copy by now, or it would wait for ever.
    std::string said;
    char buf[512];
    for (ssize_t n; (n = ::read(pipe[0], buf, sizeof buf)) > 0;)
        said.append(buf, static_cast<std::size_t>(n));
    ::close(pipe[0]);
    ::waitpid(pid, nullptr, 0);
    return said;
}

TEST(Refused, AFileThatRefusesThisAccountIsNamedWithItsPermissionsAsTheCause) {
    DataFolder data;
    // The owner loses the right to write too, so the refusal also comes when the tests do not run
    // as root and the child keeps the same account.
    fs::permissions(data.table, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    const std::string said = asAnotherAccount(data.folder, [] {
        WorkArea a;
        a.open("agenda.dbf", OpenMode::Shared);
        return std::string("opened");
    });
    // The account's name stands between the two parts and depends on the machine, so only the text
    // around it is checked.
    EXPECT_TRUE(said.starts_with("agenda.dbf: as permissões do arquivo não permitem que a conta \"")) << said;
    EXPECT_TRUE(said.ends_with("\" grave nele")) << said;
}

TEST(Refused, AFolderThatTakesNoNewFileFromThisAccountIsNamedAsTheCause) {
    DataFolder data;
    // With both files open to everyone, the folder is the only thing left that can refuse.
    fs::permissions(data.table, fs::perms::all);
    fs::permissions(data.index, fs::perms::all);
    // Execute permission stays so that the child can enter the folder and open files in it;
    // without write permission no new name can be made there.
    const auto readOnly = fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                          fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec;
    fs::permissions(data.folder, readOnly);
    // The first save makes the marks file beside the index.
    const std::string said = asAnotherAccount(data.folder, [] {
        WorkArea a;
        if (!a.open("agenda.dbf", OpenMode::Shared))
            return std::string("not opened");
        a.setIndex({"agenda1.ntx"});
        a.append();
        return std::string("saved");
    });
    // The index was given as a bare name, so its folder is reported as a dot.
    EXPECT_TRUE(said.starts_with("agenda1.ntx.marks: as permissões da pasta . não permitem que a conta \""))
        << said;
    EXPECT_TRUE(said.ends_with("\" crie arquivos nela")) << said;
    // TempDir has to delete the entries of this folder at the end, which needs write permission on
    // it again.
    fs::permissions(data.folder, fs::perms::owner_all);
}

TEST(Refused, AGroupThatCannotBeGivenIsToldAndThePackGoesOn) {
    // Only root can give the table a group the child lacks, and only then does the child really
    // change account.
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs a second account to own the new file";
    DataFolder data;
    // The table belongs to a group the other account is not in.
    ASSERT_EQ(::chown(data.table.c_str(), static_cast<uid_t>(-1), 0), 0);
    fs::permissions(data.table, fs::perms::all);
    fs::permissions(data.folder, fs::perms::all);
    const std::string said = asAnotherAccount(data.folder, [] {
        std::string warnings;
        // The handler lives in the child's memory, so the warnings have to go back as part of the
        // returned text.
        const ScopedWarningHandler handler([&](const std::string& text) { warnings += text + "\n"; });
        WorkArea a;
        if (!a.open("agenda.dbf", OpenMode::Exclusive))
            return std::string("not opened");
        a.goTop();
        a.markDeleted();
        a.pack();
        return warnings + "records " + std::to_string(a.recCount());
    });
    EXPECT_TRUE(said.starts_with("agenda.dbf: não foi possível passar o arquivo ao grupo \"")) << said;
    // Two contacts less the one marked deleted leave one record, so the pack went through in spite
    // of the warning.
    EXPECT_TRUE(said.ends_with("records 1")) << said;
}

}  // namespace
