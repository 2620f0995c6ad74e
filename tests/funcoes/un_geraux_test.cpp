/*
 * Pins the names that UN_GERAUX and UN_GERIND hand out for temporary files: a folder chosen by the
 * place argument, a day folder in it, then prefix, date, time and a three-digit counter. The
 * routines create the folders but not the file, so a test makes a name taken by creating the file
 * itself. Each test has its own TMPDIR, current folder and hand-set clock, since the names depend
 * on all three. The last tests cover a private folder that already exists: our own goes back to
 * mode 0700, while a link, a plain file or another user's folder gives an empty name.
 */
#include "funcoes/un_geraux.h"

#include "platform/clock.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdlib>
#include <functional>
#include <optional>

namespace {

using Routine = std::function<QString(const QString&, int)>;

// A private temporary area (TMPDIR), a current folder of its own and the clock at 16/12/2026 14:30:05.
class TempNames : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(m_tmp.isValid());
        ASSERT_TRUE(m_cwd.isValid());
        if (const char* old = std::getenv("TMPDIR")) {
            // Copied, because the setenv below may invalidate the pointer from getenv. The
            // optional tells a variable that was unset from one that was empty, so TearDown can
            // restore either.
            m_oldTmp = QByteArray(old);
        }
        setenv("TMPDIR", QFile::encodeName(m_tmp.path()).constData(), 1);
        m_oldCwd = QDir::currentPath();
        QDir::setCurrent(m_cwd.path());
    }
    void TearDown() override {
        // The temporary folders are members and are removed after TearDown, so the process has to
        // leave m_cwd first.
        QDir::setCurrent(m_oldCwd);
        if (m_oldTmp) {
            setenv("TMPDIR", m_oldTmp->constData(), 1);
        } else {
            unsetenv("TMPDIR");
        }
    }

    QString privateFolder() const { return m_tmp.path() + "/korvine-" + QString::number(getuid()); }
    QString dated(const QString& day = "16122026") const { return privateFolder() + "/DORIX" + day; }
    QString cwd() const { return m_cwd.path(); }
    static void touch(const QString& path) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    }

    platform::ManualClock m_clock{QDateTime(QDate(2026, 12, 16), QTime(14, 30, 5))};

  private:
    QTemporaryDir m_tmp;
    QTemporaryDir m_cwd;
    std::optional<QByteArray> m_oldTmp;
    QString m_oldCwd;
};

struct PrefixCase {
    const char* name;
    std::optional<QString> prefix;  // nullopt: argument left out
    QString expected;
};

// GoogleTest finds this through the namespace of PrefixCase; without it a failing case would be
// printed as raw bytes.
void PrintTo(const PrefixCase& c, std::ostream* os) {
    *os << c.name;
}

class Prefixes : public TempNames, public ::testing::WithParamInterface<PrefixCase> {};

TEST_P(Prefixes, FirstNameInTheDatedFolder) {
    const PrefixCase& c = GetParam();
    for (const Routine& routine : {Routine(funcoes::UN_GERAUX), Routine(funcoes::UN_GERIND)}) {
        // A std::function has no default arguments, so a left-out prefix becomes a null string
        // here, and the call without a place is checked separately below.
        const QString name = c.prefix ? routine(*c.prefix, 1) : routine(QString(), 1);
        EXPECT_EQ(name, dated() + "/" + c.expected + "16122026143005001.TMP");
    }
    EXPECT_EQ(funcoes::UN_GERAUX(c.prefix.value_or(QString())),
              dated() + "/" + c.expected + "16122026143005001.TMP");
}

// The prefix is cut to three characters before blanks are trimmed: "  abc" becomes "  a" and then
// "a", where trimming first would give "abc". Nothing left gives "tmp", and a slash turns into an
// underscore, so it cannot add a folder level.
INSTANTIATE_TEST_SUITE_P(
    Names, Prefixes,
    ::testing::Values(PrefixCase{"Ag", QString("ag"), "ag"}, PrefixCase{"Missing", std::nullopt, "tmp"},
                      PrefixCase{"Empty", QString(""), "tmp"}, PrefixCase{"Blank", QString("    "), "tmp"},
                      PrefixCase{"Long", QString("agenda"), "age"},
                      PrefixCase{"Three", QString("abc"), "abc"},
                      PrefixCase{"LeadingBlanks", QString("  abc"), "a"},
                      PrefixCase{"TrailingBlank", QString("ab "), "ab"},
                      PrefixCase{"Separator", QString("a/b"), "a_b"}),
    [](const ::testing::TestParamInfo<PrefixCase>& p) { return std::string(p.param.name); });

TEST_F(TempNames, FoldersAreCreatedPrivateAndTheFileIsNot) {
    const QString name = funcoes::UN_GERAUX("ag");
    EXPECT_FALSE(QFileInfo::exists(name));
    ASSERT_TRUE(QFileInfo(dated()).isDir());
    struct stat info {};
    ASSERT_EQ(stat(QFile::encodeName(privateFolder()).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_EQ(info.st_uid, getuid());
    EXPECT_EQ(QDir(dated()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size(), 0);
}

TEST_F(TempNames, CounterSkipsExistingNamesAtTheSameSecond) {
    touch(funcoes::UN_GERAUX("ag"));
    EXPECT_EQ(funcoes::UN_GERAUX("ag"), dated() + "/ag16122026143005002.TMP");
    // Names are compared without regard to case.
    touch(dated() + "/AG16122026143005002.tmp");
    EXPECT_EQ(funcoes::UN_GERAUX("ag"), dated() + "/ag16122026143005003.TMP");
    // A folder of that name takes the name too.
    QDir().mkdir(dated() + "/ag16122026143005003.TMP");
    EXPECT_EQ(funcoes::UN_GERAUX("ag"), dated() + "/ag16122026143005004.TMP");
}

// A name is not reserved by being handed out: until the caller creates the file, a second call in
// the same second returns it again.
TEST_F(TempNames, SameSecondWithoutAFileGivesTheSameName) {
    EXPECT_EQ(funcoes::UN_GERAUX("ag"), funcoes::UN_GERAUX("ag"));
}

TEST_F(TempNames, TimeIsReadAgainOnEachAttemptAndTheCounterGoesOn) {
    touch(funcoes::UN_GERAUX("ag"));
    m_clock.setStep(1000);  // every reading of the time is one second later
    // The first try reads 14:30:05 and finds 001 taken; the second reads 14:30:06 and tries 002,
    // which is returned although 001 is free in that second.
    EXPECT_EQ(funcoes::UN_GERAUX("ag"), dated() + "/ag16122026143006002.TMP");
}

TEST_F(TempNames, CounterStartsAgainAtEveryCall) {
    touch(funcoes::UN_GERAUX("ag"));
    touch(funcoes::UN_GERAUX("ag"));
    m_clock.advance(1000);
    EXPECT_EQ(funcoes::UN_GERIND("ag"), dated() + "/ag16122026143006001.TMP");
    EXPECT_EQ(funcoes::UN_GERAUX("ag"), dated() + "/ag16122026143006001.TMP");
}

TEST_F(TempNames, LaterDayUsesAndCreatesItsOwnFolder) {
    funcoes::UN_GERAUX("ag");
    m_clock.set(QDateTime(QDate(2027, 1, 2), QTime(8, 5, 9)));
    EXPECT_EQ(funcoes::UN_GERAUX("ag"), dated("02012027") + "/ag02012027080509001.TMP");
    EXPECT_TRUE(QFileInfo(dated("02012027")).isDir());
    EXPECT_TRUE(QFileInfo(dated("16122026")).isDir());
}

TEST_F(TempNames, PlacesSelectTheFolder) {
    EXPECT_EQ(funcoes::UN_GERAUX("ag", 0), dated() + "/ag16122026143005001.TMP");
    // Places 0 and 1 lead to the private folder; the values tried here lead to TEMP under the
    // current folder.
    for (int place : {2, 3, -1}) {
        EXPECT_EQ(funcoes::UN_GERAUX("ag", place), cwd() + "/TEMP/DORIX16122026/ag16122026143005001.TMP");
    }
    EXPECT_TRUE(QFileInfo(cwd() + "/TEMP").isDir());
    EXPECT_TRUE(QFileInfo(cwd() + "/TEMP/DORIX16122026").isDir());
    EXPECT_FALSE(QFileInfo::exists(cwd() + "/TEMP/DORIX16122026/ag16122026143005001.TMP"));
}

TEST_F(TempNames, PrivateFolderOfOursIsMadePrivateAgain) {
    ASSERT_TRUE(QDir().mkdir(privateFolder()));
    // Set with chmod because the mode that mkdir gives depends on the umask.
    ASSERT_EQ(chmod(QFile::encodeName(privateFolder()).constData(), 0755), 0);
    EXPECT_EQ(funcoes::UN_GERAUX("ag"), dated() + "/ag16122026143005001.TMP");
    struct stat info {};
    ASSERT_EQ(stat(QFile::encodeName(privateFolder()).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST_F(TempNames, PrivateFolderNameTakenByALinkIsRefused) {
    QTemporaryDir elsewhere;
    // The link points to a real folder, so a check that follows links would accept it. Nothing may
    // be created at its target either.
    ASSERT_TRUE(QFile::link(elsewhere.path(), privateFolder()));
    EXPECT_EQ(funcoes::UN_GERAUX("ag"), QString());
    EXPECT_TRUE(QDir(elsewhere.path()).isEmpty());
}

TEST_F(TempNames, PrivateFolderNameTakenByAFileIsRefused) {
    touch(privateFolder());
    EXPECT_EQ(funcoes::UN_GERAUX("ag"), QString());
}

TEST_F(TempNames, PrivateFolderOfAnotherUserIsRefused) {
    if (getuid() != 0) {
        GTEST_SKIP() << "giving a folder to another user needs root";
    }
    ASSERT_TRUE(QDir().mkdir(privateFolder()));
    // Mode 0777 lets anyone write here, so a refusal can only come from who owns the folder.
    ASSERT_EQ(chmod(QFile::encodeName(privateFolder()).constData(), 0777), 0);
    ASSERT_EQ(chown(QFile::encodeName(privateFolder()).constData(), 65534, 65534), 0);
    EXPECT_EQ(funcoes::UN_GERAUX("ag"), QString());
    EXPECT_TRUE(QDir(privateFolder()).isEmpty());
}

}  // namespace
