/*
 * Runs AMBIENTE() with a temporary folder as the current directory and compares what it leaves
 * behind: the global variables, the bytes of the settings file, the message boxes and the
 * end-of-program codes. The fixture prepares the folder, the lock key and the screen size; a test
 * then plants files or failures, makes the call and inspects the results. The globals and
 * process-wide settings outlive a test, so a check proves something only where the test first
 * gives the variable a different value.
 */
#include "environment/ambiente.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QTemporaryDir>
#include <QUuid>
#include <cerrno>

#include "forms/data_browse.h"
#include "forms/message_box.h"
#include "forms/release_all.h"
#include "forms/session.h"
#include "forms/text_box.h"
#include "globals/globals.h"
#include "platform/date_rules.h"
#include "platform/single_instance.h"
#include "store/types.h"

namespace {

using namespace environment;

// Members are destroyed in reverse order, so m_endHook, whose lambda writes to m_ended through
// this, must stay declared after m_ended.
class Ambiente : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        m_previous = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(m_dir.path()));
        // Read back from the current directory instead of taken from m_dir, because the two
        // spellings can differ when the temporary path goes through a symbolic link, and the tests
        // compare paths as text.
        m_folder = QDir::currentPath();
    }
    // Runs before the members are destroyed, so the process has left the temporary folder by the
    // time m_dir removes it.
    void TearDown() override { QDir::setCurrent(m_previous); }
    // Uses EXPECT because ASSERT needs a function returning void; if the file cannot be opened,
    // the failure is recorded and the result is empty.
    QByteArray settings() const {
        QFile f(m_folder + QStringLiteral("/CONFIGDX.INI"));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }
    // A failed ASSERT here leaves only this helper, not the calling test. The file is closed on
    // return, so the bytes are on disk before AMBIENTE() reads them.
    void writeSettings(const QByteArray& bytes) {
        QFile f(m_folder + QStringLiteral("/CONFIGDX.INI"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    QTemporaryDir m_dir;
    QString m_previous;
    QString m_folder;
    std::vector<int> m_ended;
    forms::ScriptedMessageBoxes m_boxes;
    // A new UUID for each fixture keeps test processes running side by side from taking each
    // other's instance lock.
    forms::ScopedInstanceKey m_key{QStringLiteral("/test/korvine-") +
                                   QUuid::createUuid().toString(QUuid::WithoutBraces)};
    platform::ScopedScreenSize m_screen{platform::ScreenSize{1366, 768}};
    forms::ScopedEndProgramHook m_endHook{[this](int code) { m_ended.push_back(code); }};
};

TEST_F(Ambiente, FirstStartInAnEmptyFolderWritesTheDefaults) {
    // These values are the opposite of what is expected below, so the checks cannot pass on
    // leftovers from an earlier test.
    C_EMPRESA = QStringLiteral("stale");
    W_ARQUIV1 = QStringLiteral("stale");
    store::setDeletedHidden(false);
    forms::setEnterMovesFocus(false);
    forms::setBrowseSynchronized(false);
    platform::setDateEpoch(1900);

    ASSERT_TRUE(AMBIENTE());

    EXPECT_TRUE(m_boxes.seen.empty());
    EXPECT_TRUE(m_ended.empty());
    const QString data = m_folder + QStringLiteral("/ARQUIVO");
    // The whole file is compared, so key order, plain line feeds, the final newline and the UTF-8
    // encoding of the name all count.
    EXPECT_EQ(
        QString::fromUtf8(settings()),
        QStringLiteral("[Config]\nNomeempresa=EMPRESA PADRÃO\nBancodedados=") + data + QStringLiteral("\n"));
    EXPECT_EQ(C_EMPRESA, QStringLiteral("EMPRESA PADRÃO"));
    EXPECT_EQ(C_DADOS, data);
    EXPECT_EQ(C_GERAL, m_folder);
    EXPECT_EQ(C_ABREVPROG, QStringLiteral("Agenda"));
    EXPECT_TRUE(C_BASE.isEmpty());
    EXPECT_TRUE(W_ARQUIV1.isEmpty());
    EXPECT_EQ(VETAGENDA, QStringList({QStringLiteral("Agendamento"), QStringLiteral("Ligação")}));
    EXPECT_EQ(VETSITUACAO, QStringList({QStringLiteral("Aberto"), QStringLiteral("Concluído")}));
    EXPECT_TRUE(VETORCEP.isEmpty());
    EXPECT_EQ(LJANELA, 1366);
    // The expected height is 20 less than the screen's: 768 - 20 = 748. The width stays at the
    // full 1366.
    EXPECT_EQ(AJANELA, 748);
    EXPECT_TRUE(store::deletedHidden());
    EXPECT_TRUE(forms::enterMovesFocus());
    EXPECT_TRUE(forms::browseSynchronized());
    // Two-digit years fall in 1945 to 2044: 44 gives 2044 and 45 gives 1945. Under the epoch of
    // 1900 set above, 44 would not land in 2044.
    EXPECT_EQ(platform::parseDate(QStringLiteral("01/02/44")), QDate(2044, 2, 1));
    EXPECT_EQ(platform::parseDate(QStringLiteral("01/02/45")), QDate(1945, 2, 1));
    EXPECT_EQ(QApplication::font().family(), QStringLiteral("Arial"));
    EXPECT_EQ(QApplication::font().pointSize(), 10);
    EXPECT_EQ(QLocale().name(), QStringLiteral("pt_BR"));
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancelar"));
    EXPECT_FALSE(QDir(data).exists());  // the data folder is not made here
    EXPECT_TRUE(helpFile().isEmpty());
}

TEST_F(Ambiente, AnExistingFileIsReadByTheProfileRulesAndNeverCompleted) {
    // One input covers several rules: a comment line, CRLF endings, section and key in another
    // case, and spaces around the equals sign. The quotes are dropped but the spaces inside them
    // belong to the value. Bancodedados is absent, so C_DADOS must end up empty and not receive
    // the first-start default.
    const QByteArray original = "; mine\r\n[CONFIG]\r\n  NOMEEMPRESA = \"  ACME LTDA  \" \r\n";
    // Another spelling of the name is the same file.
    QFile f(m_folder + QStringLiteral("/configdx.ini"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(original);
    f.close();

    ASSERT_TRUE(AMBIENTE());

    EXPECT_EQ(C_EMPRESA, QStringLiteral("  ACME LTDA  "));
    EXPECT_TRUE(C_DADOS.isEmpty());
    EXPECT_TRUE(m_boxes.seen.empty());
    // Relies on a file system that distinguishes case; a second file here would mean the
    // lower-case one had been overlooked.
    EXPECT_FALSE(QFile::exists(m_folder + QStringLiteral("/CONFIGDX.INI")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), original);
}

TEST_F(Ambiente, ASettingsFileThatCannotBeOpenedIsReportedAtEachStepAndTheStartGoesOn) {
    // Even root cannot open a folder as a file.
    ASSERT_TRUE(QDir(m_folder).mkdir(QStringLiteral("CONFIGDX.INI")));

    ASSERT_TRUE(AMBIENTE());

    ASSERT_EQ(m_boxes.seen.size(), 1u);  // the folder exists, so this is not a first run
    EXPECT_EQ(m_boxes.seen[0].title, QStringLiteral("Informação"));
    // On Linux 21 is EISDIR, the error for opening a folder for writing.
    EXPECT_EQ(m_boxes.seen[0].text, QStringLiteral("Error opening a file INI. DOS ERROR: 21"));
    EXPECT_EQ(m_boxes.seen[0].icon, forms::MsgIcon::Information);
    EXPECT_TRUE(C_EMPRESA.isEmpty());
    EXPECT_TRUE(C_DADOS.isEmpty());
}

TEST_F(Ambiente, AFirstStartInAFolderThatCannotBeWrittenShowsTheBoxTwice) {
    if (::geteuid() == 0) {
        GTEST_SKIP() << "root writes into any folder";
    }
    // Read and execute permission still let the process enter and list the folder, but creating a
    // file in it fails with EACCES, which is 13.
    ASSERT_TRUE(QFile::setPermissions(m_folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));

    ASSERT_TRUE(AMBIENTE());
    // Write permission comes back before the box count is asserted, since a failure there returns
    // at once and the temporary folder could then not be emptied.
    QFile::setPermissions(m_folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    ASSERT_EQ(m_boxes.seen.size(), 2u);
    for (const auto& box : m_boxes.seen) {
        EXPECT_EQ(box.title, QStringLiteral("Informação"));
        EXPECT_EQ(box.text, QStringLiteral("Error opening a file INI. DOS ERROR: 13"));
    }
    EXPECT_TRUE(C_EMPRESA.isEmpty());
    EXPECT_TRUE(C_DADOS.isEmpty());
}

TEST_F(Ambiente, ASettingsFileThatCanBeReadButNotWrittenGivesItsValuesWithoutABox) {
    const QByteArray original = "[Config]\nNomeempresa=ACME LTDA\nBancodedados=/dados/acme\n";
    writeSettings(original);
    {
        // The refusal lasts only to the end of this block, so the second half of the test meets
        // real file permissions instead of the simulated error.
        platform::ScopedIniWriteRefusal mount(EROFS);  // a start-up folder on a read-only mount
        ASSERT_TRUE(AMBIENTE());
    }
    EXPECT_TRUE(m_boxes.seen.empty());
    EXPECT_EQ(C_EMPRESA, QStringLiteral("ACME LTDA"));
    EXPECT_EQ(C_DADOS, QStringLiteral("/dados/acme"));
    EXPECT_EQ(settings(), original);

    if (::geteuid() != 0) {  // root ignores file modes
        // Emptied so that the company name checked below has to come from the second read, not
        // from the first.
        C_EMPRESA.clear();
        ASSERT_TRUE(
            QFile::setPermissions(m_folder + QStringLiteral("/CONFIGDX.INI"), QFileDevice::ReadOwner));
        ASSERT_TRUE(AMBIENTE());
        EXPECT_TRUE(m_boxes.seen.empty());
        EXPECT_EQ(C_EMPRESA, QStringLiteral("ACME LTDA"));
        EXPECT_EQ(C_DADOS, QStringLiteral("/dados/acme"));
    }
}

TEST_F(Ambiente, AFirstStartOnAReadOnlyMountShowsTheBoxTwiceAndGoesOn) {
    // The folder itself stays writable; only this object makes the write fail, and it stays in
    // force until the test ends.
    platform::ScopedIniWriteRefusal mount(EROFS);

    ASSERT_TRUE(AMBIENTE());

    ASSERT_EQ(m_boxes.seen.size(), 2u);
    for (const auto& box : m_boxes.seen) {
        // The number is built from EROFS, so the expected text follows the platform's own value.
        EXPECT_EQ(box.text, QStringLiteral("Error opening a file INI. DOS ERROR: ") + QString::number(EROFS));
    }
    EXPECT_TRUE(C_EMPRESA.isEmpty());
    EXPECT_TRUE(C_DADOS.isEmpty());
    EXPECT_FALSE(QFile::exists(m_folder + QStringLiteral("/CONFIGDX.INI")));
}

TEST_F(Ambiente, TheHelpFileIsRegisteredWhenPresent) {
    QFile help(m_folder + QStringLiteral("/Korvine.hlp"));
    ASSERT_TRUE(help.open(QIODevice::WriteOnly));
    // An empty file is enough, as the test looks only at the path that gets registered.
    help.close();
    ASSERT_TRUE(AMBIENTE());
    EXPECT_EQ(helpFile(), m_folder + QStringLiteral("/Korvine.hlp"));
}

TEST_F(Ambiente, ASecondCopyIsStoppedBeforeAnythingIsTouched) {
    const QString key = QStringLiteral("/test/korvine-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    platform::InstanceLock other(key);  // another copy of the same executable
    ASSERT_TRUE(other.held());
    // Replaces the fixture's key with the one already locked above, so AMBIENTE() finds the lock
    // taken. Being local, it is undone before m_key is.
    const forms::ScopedInstanceKey sameKey(key);
    C_EMPRESA = QStringLiteral("kept");

    EXPECT_FALSE(AMBIENTE());

    ASSERT_EQ(m_boxes.seen.size(), 1u);
    EXPECT_EQ(m_boxes.seen[0].title, QStringLiteral("Pare"));
    EXPECT_EQ(m_boxes.seen[0].text, QStringLiteral("Programa já está em execução"));
    EXPECT_EQ(m_boxes.seen[0].icon, forms::MsgIcon::Stop);
    // Ending is requested exactly once, with code 0, so a second start does not count as an error.
    EXPECT_EQ(m_ended, std::vector<int>{0});
    EXPECT_EQ(C_EMPRESA, QStringLiteral("kept"));
    // An empty folder shows that the lock is checked before the default settings are written.
    EXPECT_TRUE(QDir(m_folder).isEmpty());
}

}  // namespace
