/*
 * Path helpers, the single-instance lock and the error log are exercised through their public
 * functions, on real files. The path and log tests work in temporary folders, while the lock test
 * leaves the place to InstanceLock and checks that it is the runtime folder. Failures of the log
 * are simulated with ScopedDiskFaults, which must be alive while appendErrorLog runs.
 */
#include <gtest/gtest.h>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cerrno>

#include "platform/error_log.h"
#include "platform/file_writes.h"
#include "platform/paths.h"
#include "platform/single_instance.h"

namespace {

TEST(Paths, JoinWithSlash) {
    EXPECT_EQ(platform::joinPath(QStringLiteral("/home/a"), QStringLiteral("CONFIGDX.INI")),
              QStringLiteral("/home/a/CONFIGDX.INI"));
    EXPECT_EQ(platform::joinPath(QStringLiteral("/"), QStringLiteral("CONFIGDX.INI")),
              QStringLiteral("/CONFIGDX.INI"));
    // An empty folder still gets the slash, so the result is an absolute path and not a name in
    // the current folder.
    EXPECT_EQ(platform::joinPath(QString(), QStringLiteral("agenda.DBF")), QStringLiteral("/agenda.DBF"));
}

TEST(Paths, FindsExistingFilesWithoutRegardToCase) {
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("Arquivo")));
    QFile f(dir.filePath(QStringLiteral("Arquivo/agenda.dbf")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    const QString real = dir.filePath(QStringLiteral("Arquivo/agenda.dbf"));
    EXPECT_EQ(platform::findExisting(real), real);
    // The result has the spelling found on disk, not the one asked for, and the folder names are
    // matched without regard to case as well.
    EXPECT_EQ(platform::findExisting(dir.filePath(QStringLiteral("ARQUIVO/AGENDA.DBF"))), real);
    EXPECT_TRUE(platform::existsNoCase(dir.filePath(QStringLiteral("arquivo"))));
    // No match gives an empty string, not the path that was asked for.
    EXPECT_EQ(platform::findExisting(dir.filePath(QStringLiteral("ARQUIVO/recado.dbf"))), QString());
    EXPECT_FALSE(platform::existsNoCase(dir.filePath(QStringLiteral("x/agenda.dbf"))));
}

TEST(InstanceLock, OneHolderPerKeyUntilReleased) {
    // The time in milliseconds makes the key differ from run to run, so a lock held by another run
    // does not get in the way.
    const QString key =
        QStringLiteral("/opt/test/korvine-") + QString::number(QDateTime::currentMSecsSinceEpoch());
    // Held by pointer so that the lock can be released in mid-test with reset.
    auto first = std::make_unique<platform::InstanceLock>(key);
    ASSERT_TRUE(first->held());
    const QFileInfo file(first->filePath());
    EXPECT_TRUE(file.exists());
    EXPECT_EQ(file.absolutePath(), platform::runtimeFolder());
    // The mask picks out two permissions that must both be absent: reading by others and writing
    // by the group.
    EXPECT_EQ(QFileInfo(platform::runtimeFolder()).permissions() &
                  (QFileDevice::ReadOther | QFileDevice::WriteGroup),
              QFileDevice::Permissions());

    // The lock refuses a second holder even within the same process.
    platform::InstanceLock same(key);
    EXPECT_FALSE(same.held());
    platform::InstanceLock other(key + QStringLiteral("2"));
    EXPECT_TRUE(other.held());

    first.reset();
    platform::InstanceLock again(key);
    EXPECT_TRUE(again.held());
}

TEST(ErrorLog, AppendsOneEscapedRecordPerError) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ErrorLog.htm"));
    const QDateTime when(QDate(2023, 3, 7), QTime(9, 5, 2));
    ASSERT_TRUE(platform::appendErrorLog(path, when, QStringLiteral("falha <a> & \"b\"")));
    ASSERT_TRUE(platform::appendErrorLog(path, when.addDays(1), QStringLiteral("segunda\nlinha")));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(f.readAll());
    // The second call must add its record to the existing page without starting another one.
    EXPECT_EQ(html.count(QStringLiteral("<html>")), 1);
    EXPECT_TRUE(html.contains(QStringLiteral("Date: 07/03/2023 Time: 09:05:02")));
    EXPECT_TRUE(html.contains(QStringLiteral("Error: falha &lt;a&gt; &amp; &quot;b&quot;")));
    EXPECT_TRUE(html.contains(QStringLiteral("Date: 08/03/2023")));
    EXPECT_TRUE(html.contains(QStringLiteral("segunda<br>\nlinha")));
    EXPECT_LT(html.indexOf(QStringLiteral("falha")), html.indexOf(QStringLiteral("segunda")));

    EXPECT_FALSE(
        platform::appendErrorLog(dir.filePath(QStringLiteral("no/ErrorLog.htm")), when, QStringLiteral("x")));
}

TEST(ErrorLog, ALogThatCannotBeWrittenGivesTheSystemsReason) {
    const struct {
        const char* name;
        bool folderTakesNoNewFile;
        int error;
    } cases[] = {
        {"an installed program's folder", true, EACCES},
        {"a full disk", false, ENOSPC},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("ErrorLog.htm"));
        platform::DiskFaults faults{.room = 0};
        if (c.folderTakesNoNewFile) {
            // Assigning a whole new DiskFaults also drops the room of 0 set above, so each case
            // has a single cause.
            faults = {.folderTakingNoNewFile = dir.path()};
        }
        const platform::ScopedDiskFaults disk(faults);
        int error = 0;
        EXPECT_FALSE(
            platform::appendErrorLog(path, QDateTime::currentDateTime(), QStringLiteral("x"), &error));
        EXPECT_EQ(error, c.error);
        // On the full disk the file can be created and only its bytes are refused, so an entry
        // remains; in the other case nothing may appear.
        EXPECT_EQ(QFile::exists(path), !c.folderTakesNoNewFile);
    }
}

}  // namespace
