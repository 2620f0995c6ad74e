// A data folder that several accounts of one group share: whatever the program makes or rewrites
// there stays writable by the group, as the files were, whatever the umask of the account.
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <optional>
#include <vector>

#include "environment/abre_arq.h"
#include "environment/cria_arq.h"
#include "environment/data_files.h"
#include "environment/reorganize_tables.h"
#include "globals/globals.h"
#include "store/os_file.h"
#include "store/workspace.h"

namespace {

using environment::storePath;

// A group the process may give files to other than its own: as root any other group, otherwise
// one of the account's supplementary groups.
std::optional<gid_t> secondGroup() {
    const gid_t own = ::getegid();
    if (::geteuid() == 0) {
        ::setgrent();
        std::optional<gid_t> found;
        while (const group* g = ::getgrent()) {
            if (g->gr_gid != own) {
                found = g->gr_gid;
                break;
            }
        }
        ::endgrent();
        return found;
    }
    std::vector<gid_t> groups(static_cast<std::size_t>(std::max(::getgroups(0, nullptr), 0)));
    const int n = ::getgroups(static_cast<int>(groups.size()), groups.data());
    for (int i = 0; i < n; ++i) {
        if (groups[static_cast<std::size_t>(i)] != own) {
            return groups[static_cast<std::size_t>(i)];
        }
    }
    return std::nullopt;
}

// The process's umask for the life of the object.
class ScopedUmask {
  public:
    explicit ScopedUmask(mode_t mask) : m_previous(::umask(mask)) {}
    ~ScopedUmask() { ::umask(m_previous); }
    ScopedUmask(const ScopedUmask&) = delete;
    ScopedUmask& operator=(const ScopedUmask&) = delete;

  private:
    mode_t m_previous;
};

enum class Folder { SetGroupId, Plain };
enum class Work { StartMakingAMissingTable, FirstSaveMakingTheMarks, Pack, IndexBuild, IndexRepair };

struct ModeCase {
    const char* name;
    Folder folder;
    Work work;
};

// The tables of a data folder made at a first start, then given to the second group as 0664; the
// folder is the group's (setgid when the case says so) and the umask 022.
class SharedFolderModes : public ::testing::TestWithParam<ModeCase> {
  protected:
    void SetUp() override {
        const std::optional<gid_t> group = secondGroup();
        if (!group) {
            GTEST_SKIP() << "no second group to give the files to";
        }
        m_group = *group;
        ASSERT_TRUE(m_root.isValid());
        const QString start = m_root.filePath("start");
        m_data = start + "/ARQUIVO";
        QDir().mkpath(m_data);
        QDir().mkpath(m_root.filePath("tmp"));
        m_oldTmp = qgetenv("TMPDIR");
        qputenv("TMPDIR", QFile::encodeName(m_root.filePath("tmp")));
        environment::C_GERAL = start;
        environment::C_DADOS = m_data;
        environment::C_BASE = m_data;
        environment::W_ARQUIV1.clear();
        store::setDeletedHidden(true);

        environment::CRIA_ARQ();
        ASSERT_TRUE(environment::ABRE_ARQ());
        addContact("ANA");
        closeTables();

        const mode_t folderMode = GetParam().folder == Folder::SetGroupId ? 02775 : 0775;
        ASSERT_EQ(::chown(QFile::encodeName(m_data).constData(), static_cast<uid_t>(-1), m_group), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(m_data).constData(), folderMode), 0);
        for (const QString& name : files()) {
            const QByteArray path = QFile::encodeName(m_data + "/" + name);
            ASSERT_EQ(::chown(path.constData(), static_cast<uid_t>(-1), m_group), 0);
            ASSERT_EQ(::chmod(path.constData(), 0664), 0);
        }
    }

    void TearDown() override {
        store::workspace().closeAll();
        if (!environment::W_ARQUIV1.isEmpty()) {
            QFile::remove(environment::W_ARQUIV1);
        }
        environment::W_ARQUIV1.clear();
        environment::C_BASE.clear();
        if (m_oldTmp.isNull()) {
            qunsetenv("TMPDIR");
        } else {
            qputenv("TMPDIR", m_oldTmp);
        }
    }

    QStringList files() const { return QDir(m_data).entryList(QDir::Files | QDir::Hidden); }

    static void addContact(const char* name) {
        store::WorkArea& a = store::workspace().get("agenda");
        ASSERT_TRUE(a.append());
        a.putC("un_nometel", name);
        a.commit();
        a.unlock();
    }

    static void closeTables() {
        store::workspace().closeAll();
        QFile::remove(environment::W_ARQUIV1);
        environment::W_ARQUIV1.clear();
    }

    void start() {
        environment::CRIA_ARQ();
        ASSERT_TRUE(environment::ABRE_ARQ());
    }

    // A writer of another process that ends after it wrote a contact into the table, before its
    // key went into the index: the next opening repairs the index from the table.
    void leaveAnIndexToRepair() const {
        const std::string table = storePath(m_data + "/agenda.DBF");
        const std::string index = storePath(m_data + "/agenda1.NTX");
        const pid_t pid = ::fork();
        if (pid == 0) {
            store::WorkArea a;
            if (!a.open(table, store::OpenMode::Shared)) {
                ::_exit(2);
            }
            a.setIndex({index});
            // The marks (2 writes), the blank record and its count, the record, then its key.
            store::OsFile::exitAtWrite(6);
            a.append();
            a.putC("un_nometel", "CARLA");
            a.commit();
            ::_exit(0);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFEXITED(status));
        ASSERT_EQ(WEXITSTATUS(status), store::OsFile::kCutExitCode);
    }

    QTemporaryDir m_root;
    QString m_data;
    QByteArray m_oldTmp;
    gid_t m_group = 0;
};

TEST_P(SharedFolderModes, EveryFileOfTheFolderStaysWritableByItsGroup) {
    const ScopedUmask umask(022);
    switch (GetParam().work) {
        case Work::StartMakingAMissingTable:
            QFile::remove(m_data + "/recadoen.DBF");
            QFile::remove(m_data + "/recadoe1.NTX");
            start();
            ASSERT_TRUE(QFile::exists(m_data + "/recadoen.DBF"));
            break;
        case Work::FirstSaveMakingTheMarks:
            // As before any save: the index has no marks beside it yet.
            ASSERT_TRUE(QFile::remove(m_data + "/agenda1.NTX.marks"));
            start();
            addContact("BRUNO");
            ASSERT_TRUE(QFile::exists(m_data + "/agenda1.NTX.marks"));
            break;
        case Work::Pack:
            ASSERT_EQ(environment::reorganizeTable("agenda", true), environment::ReorganizeOutcome::Done);
            break;
        case Work::IndexBuild:
            ASSERT_EQ(environment::reorganizeTable("agenda", false), environment::ReorganizeOutcome::Done);
            break;
        case Work::IndexRepair: {
            leaveAnIndexToRepair();
            start();
            store::WorkArea& a = store::workspace().get("agenda");
            EXPECT_TRUE(a.seek("CARLA")) << "the index was not repaired";
            break;
        }
    }
    store::workspace().closeAll();

    const QStringList after = files();
    EXPECT_FALSE(after.filter(".tmp").size() > 0) << after.join(' ').toStdString();
    for (const QString& name : after) {
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(m_data + "/" + name).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0664u) << name.toStdString();
        EXPECT_EQ(st.st_gid, m_group) << name.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SharedFolderModes,
    ::testing::Values(
        ModeCase{"StartMakingAMissingTable", Folder::SetGroupId, Work::StartMakingAMissingTable},
        ModeCase{"FirstSaveMakingTheMarks", Folder::SetGroupId, Work::FirstSaveMakingTheMarks},
        ModeCase{"Pack", Folder::SetGroupId, Work::Pack},
        ModeCase{"IndexBuild", Folder::SetGroupId, Work::IndexBuild},
        ModeCase{"IndexRepair", Folder::SetGroupId, Work::IndexRepair},
        ModeCase{"StartMakingAMissingTableInAPlainFolder", Folder::Plain, Work::StartMakingAMissingTable},
        ModeCase{"PackInAPlainFolder", Folder::Plain, Work::Pack}),
    [](const ::testing::TestParamInfo<ModeCase>& i) { return std::string(i.param.name); });

}  // namespace
