// The configuration window: what it saves, the restart message and a settings file that cannot be
// written.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cerrno>
#include <functional>
#include <optional>

#include "environment/ambiente.h"
#include "environment/configagenda.h"
#include "forms/form_registry.h"
#include "forms/message_box.h"
#include "forms/release_all.h"
#include "forms/text_box.h"
#include "forms/tool_bar.h"
#include "globals/globals.h"
#include "platform/file_writes.h"
#include "platform/ini_file.h"
#include "store/workspace.h"

namespace {

const QString kWindow = QStringLiteral("janelaconfigagenda");

// An unchanged inode shows that a file was rewritten in place and not replaced by a new one under
// the same name. A failed stat gives 0.
ino_t inodeOf(const QString& path) {
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}
const QString kRestart =
    QStringLiteral("O Sistema será fechado e deve ser reiniciado para assumir as novas configurações.");

// Works in a temporary start-up folder whose settings file agrees with the globals. The end of the
// program and the message boxes are caught by hooks, so a test can go on after the window has
// asked for the end and look at the exit code, the texts and the file.
class ConfigAgendaTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(m_root.isValid());
        // The settings path follows from C_GERAL, so this must be set before settingsPath() is
        // used below.
        environment::C_GERAL = m_root.path();
        environment::C_EMPRESA = QStringLiteral("EMPRESA ANTIGA");
        environment::C_DADOS = m_root.path() + "/Dados";
        platform::IniFile ini;
        ASSERT_TRUE(ini.open(environment::settingsPath()));
        ini.write("Config", "Nomeempresa", environment::C_EMPRESA);
        ini.write("Config", "Bancodedados", environment::C_DADOS);
    }
    void TearDown() override {
        // A window left open by a failed test would otherwise still be found under the same name
        // by the next one.
        if (QWidget* w = forms::findWindow(kWindow))
            forms::releaseWindow(w);
    }

    // The box is looked up at each use because every run() opens a new window; call it from within
    // the steps, while the window is there.
    static forms::TextBox* box(const char* name) {
        return forms::control<forms::TextBox>(kWindow, QString::fromLatin1(name));
    }
    static void pressRetorna() {
        auto* bar = forms::control<forms::ToolBar>(kWindow, QStringLiteral("barraconfigagenda"));
        ASSERT_NE(bar, nullptr);
        bar->button(QStringLiteral("botaosaida"))->click();
    }
    // Opens the window and runs `steps` once it shows; the window must be gone afterwards.
    void run(std::function<void()> steps) {
        // WN_CONFIGAGENDA returns only once the window is closed, so the steps are queued first
        // and run from the event loop while it is open. An ASSERT in here leaves the lambda, not
        // the test.
        QTimer::singleShot(0, [steps = std::move(steps)] {
            ASSERT_TRUE(forms::windowExists(kWindow));
            steps();
            if (QWidget* w = forms::findWindow(kWindow))
                forms::releaseWindow(w);  // a step that left it open
        });
        environment::WN_CONFIGAGENDA();
    }
    // The key as the settings file holds it; empty when there is no file.
    static QString saved(const char* key) {
        // A fresh IniFile reads the disk again, so the answer does not depend on what the window
        // holds in memory.
        platform::IniFile ini;
        ini.open(environment::settingsPath());
        return ini.read("Config", QString::fromLatin1(key));
    }
    QStringList texts() const { return m_boxes.texts(); }
    static QByteArray fileBytes() {
        QFile file(environment::settingsPath());
        // A file that cannot be opened gives an empty array, so two readings of a missing file
        // compare equal.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    static QString notSaved() {
        return QStringLiteral(
                   "Não foi possível gravar as configurações no arquivo \"%1\". As novas "
                   "configurações não foram gravadas. O Sistema será fechado.")
            .arg(environment::settingsPath());
    }

    QTemporaryDir m_root;
    std::vector<int> m_ended;
    // Declared after m_ended, which the hook writes to, so that the hook is destroyed first.
    forms::ScopedEndProgramHook m_endHook{[this](int code) { m_ended.push_back(code); }};
    forms::ScriptedMessageBoxes m_boxes;
};

TEST_F(ConfigAgendaTest, RetornaWithNothingChangedRewritesBothKeysAndEndsTheProgram) {
    // SetUp wrote this file. With it gone, the texts in the boxes can only come from the globals,
    // and saving has to create the file with both keys.
    QFile::remove(environment::settingsPath());
    run([] {
        EXPECT_EQ(box("txempresa")->text(), "EMPRESA ANTIGA");
        EXPECT_EQ(box("txbancodedados")->text(), environment::C_DADOS);
        pressRetorna();
    });
    EXPECT_EQ(saved("Nomeempresa"), "EMPRESA ANTIGA");
    EXPECT_EQ(saved("Bancodedados"), m_root.path() + "/Dados");
    EXPECT_EQ(texts(), QStringList{kRestart});
    EXPECT_EQ(m_ended, std::vector<int>{0});
    EXPECT_FALSE(forms::windowExists(kWindow));
}

// The texts are trimmed first and the defaults chosen afterwards, so "   " counts as empty. The
// company is also put in capitals, the folder is not.
TEST_F(ConfigAgendaTest, SavesWhatWasTypedTrimmedWithTheDefaultsForEmptyBoxes) {
    struct Case {
        const char* name;
        QString company;  // typed after clearing the box
        QString folder;
        QString savedCompany;
        QString savedFolder;  // "@" stands for the start-up folder
    };
    // The company box takes 50 characters and the folder box 100: of the 60 letters typed 50 are
    // saved, and of the 120 characters of the folder, slash included, the first 100.
    const QString sixty(60, QLatin1Char('a'));
    const QString longFolder = "/" + QString(119, QLatin1Char('d'));
    const std::vector<Case> cases{
        {"lower case and blanks", "  acme ltda  ", " /Dados/Korvine ", "ACME LTDA", "/Dados/Korvine"},
        {"both empty", "", "", "EMPRESA PADRAO", "@/ARQUIVO"},
        {"only blanks", "   ", "   ", "EMPRESA PADRAO", "@/ARQUIVO"},
        {"longer than the boxes take", sixty, longFolder, QString(50, QLatin1Char('A')),
         longFolder.left(100)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_ended.clear();
        // The fixture's records are shared by the rounds; without clearing them the second round
        // would find two boxes and two exit codes.
        m_boxes.seen.clear();
        const forms::ScopedEndProgramHook endHook([this](int code) { m_ended.push_back(code); });
        run([&c] {
            // The boxes open with the current globals, which after the first round hold what the
            // previous round saved.
            box("txempresa")->clear();
            box("txbancodedados")->clear();
            // Real key presses are needed here, since setting the text directly would pass by the
            // length limit of the box.
            QTest::keyClicks(box("txempresa"), c.company);
            QTest::keyClicks(box("txbancodedados"), c.folder);
            pressRetorna();
        });
        EXPECT_EQ(saved("Nomeempresa"), c.savedCompany);
        QString folder = c.savedFolder;
        // "@/ARQUIVO" becomes the ARQUIVO folder under this test's own temporary folder, whose
        // name is not known beforehand.
        folder.replace("@", m_root.path());
        EXPECT_EQ(saved("Bancodedados"), folder);
        // The running program takes over the saved values as well, not just the file.
        EXPECT_EQ(environment::C_EMPRESA, c.savedCompany);
        EXPECT_EQ(environment::C_DADOS, folder);
        EXPECT_EQ(texts(), QStringList{kRestart});
        EXPECT_EQ(m_ended, std::vector<int>{0});
    }
}

// In the four cases the outcome must be the same: one box with the reason, exit code 0, the old
// bytes in the file and the old company in memory.
TEST_F(ConfigAgendaTest, ASettingsFileThatCannotBeWrittenKeepsTheOldFileAndStillEndsTheProgram) {
    enum class Refusal { NoFolder, ReadOnlyMount, FullDisk, RefusedAtTheFlush };
    const struct {
        const char* name;
        Refusal refusal;
    } cases[] = {
        {"the start-up folder cannot hold the file", Refusal::NoFolder},
        {"a read-only mount", Refusal::ReadOnlyMount},
        {"a full disk in a writable folder", Refusal::FullDisk},
        {"a disk that refuses the bytes only at the flush", Refusal::RefusedAtTheFlush},
    };
    // Kept because the first case moves C_GERAL, and the later ones need the real folder again.
    const QString geral = environment::C_GERAL;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_ended.clear();
        m_boxes.seen.clear();
        environment::C_GERAL = geral;
        environment::C_EMPRESA = QStringLiteral("EMPRESA ANTIGA");
        const forms::ScopedEndProgramHook endHook([this](int code) { m_ended.push_back(code); });
        // Optionals let a branch below create the fault while it stays in force until the end of
        // the round.
        std::optional<platform::ScopedIniWriteRefusal> mount;
        std::optional<platform::ScopedDiskFaults> disk;
        if (c.refusal == Refusal::NoFolder) {
            // A start-up folder under a regular file: nobody, not even root, can create the file there.
            QFile blocker(m_root.filePath("arquivo"));
            // Opening for writing creates the regular file that the path below then uses as if it
            // were a folder.
            ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
            environment::C_GERAL = m_root.filePath("arquivo/inicio");
        } else if (c.refusal == Refusal::ReadOnlyMount) {
            mount.emplace(EROFS);
        } else if (c.refusal == Refusal::FullDisk) {
            // Ten bytes are fewer than the new text needs, so the writing itself fails.
            disk.emplace(platform::DiskFaults{.room = 10});
        } else {
            // Here the writes are accepted and the error comes at the flush, so a save that does
            // not check the flush would wrongly count as done.
            disk.emplace(platform::DiskFaults{.flushError = ENOSPC});
        }
        // Read after the fault is set up, because the first case changes the path; there it is
        // empty both times.
        const QByteArray before = fileBytes();
        bool stillOpen = true;
        run([&stillOpen] {
            box("txempresa")->clear();
            box("txbancodedados")->clear();
            QTest::keyClicks(box("txempresa"), "NOVA");
            QTest::keyClicks(box("txbancodedados"), "/novo");
            pressRetorna();
            // Noted inside the steps, since run() itself releases a window that is still open and
            // a look afterwards would tell nothing.
            stillOpen = forms::windowExists(kWindow);
        });
        EXPECT_FALSE(stillOpen);
        EXPECT_EQ(m_ended, std::vector<int>{0});
        EXPECT_EQ(fileBytes(), before) << "both keys or neither";
        // No half-written companion of the settings file may remain. The filter leaves out
        // "arquivo", which the first case put in the same folder.
        EXPECT_EQ(QDir(m_root.path()).entryList(QDir::Files | QDir::Hidden).filter("CONFIGDX"),
                  QStringList{"CONFIGDX.INI"});
        // The next line reads the first box, so the test must stop here if there is none.
        ASSERT_EQ(m_boxes.seen.size(), 1u);
        EXPECT_EQ(m_boxes.seen[0].text, notSaved());
        EXPECT_EQ(environment::C_EMPRESA, "EMPRESA ANTIGA");
    }
}

// A start-up folder where the person may write the settings file but make no new file: the file is
// rewritten where it stands, whole; a disk that fills up before the new text goes in leaves its old
// text; one that fills up half-way, so that the old text cannot be put back either, is told as such,
// with the lines to check.
TEST_F(ConfigAgendaTest, InAStartUpFolderThatTakesNoNewFileTheFileIsRewrittenWhereItStands) {
    const QByteArray before = fileBytes();
    const QString company = QStringLiteral("NOVA EMPRESA DE TELEFONIA, INTERNET E SERVICOS");
    const QString folder = environment::C_DADOS + "2";
    // The whole file is spelled out, with its section, key order and line ends, because the sizes
    // below are derived from it.
    const QByteArray after =
        "[Config]\nNomeempresa=" + company.toUtf8() + "\nBancodedados=" + folder.toUtf8() + "\n";
    // The company grows from 14 to 46 characters and the folder by one, so with the same layout
    // this is 33 bytes.
    const qint64 grows = after.size() - before.size();
    const QString damaged =
        QStringLiteral(
            "Não foi possível gravar as configurações no arquivo \"%1\" nem restaurar o que ele "
            "continha: o arquivo pode ter ficado incompleto. Antes de reiniciar o Sistema, confira "
            "nele as linhas\r\nNomeempresa=EMPRESA ANTIGA\r\nBancodedados=%2\r\nO Sistema será "
            "fechado.")
            .arg(environment::settingsPath(), environment::C_DADOS);
    enum class Outcome { Saved, OldTextKept, Damaged };
    // A room of -1 sets no limit. Half the growth, 16 of 33 bytes, is too little from the start,
    // so the old text is not touched. The growth plus half the new text gets past that point and
    // runs out while the text is being written.
    const struct {
        const char* name;
        qint64 room;
        Outcome outcome;
    } cases[] = {
        {"a disk with room", -1, Outcome::Saved},
        {"room for a few bytes", grows / 2, Outcome::OldTextKept},
        {"a disk that fills half-way through the new text", grows + after.size() / 2, Outcome::Damaged},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_ended.clear();
        m_boxes.seen.clear();
        environment::C_EMPRESA = QStringLiteral("EMPRESA ANTIGA");
        environment::C_DADOS = m_root.path() + "/Dados";
        {
            // The previous round may have saved or damaged the file. It is put back before the
            // disk faults are installed, so this write is not hit by them.
            QFile file(environment::settingsPath());
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(before);
        }
        // Taken after the file is restored and before the window writes, to compare the same file
        // on both sides of the save.
        const ino_t inode = inodeOf(environment::settingsPath());
        const forms::ScopedEndProgramHook endHook([this](int code) { m_ended.push_back(code); });
        // With new files refused in this folder, writing a second file and renaming it over the
        // first is not possible.
        const platform::ScopedDiskFaults disk({.folderTakingNoNewFile = m_root.path(), .room = c.room});
        bool stillOpen = true;
        run([&stillOpen, &company] {
            box("txempresa")->clear();
            QTest::keyClicks(box("txempresa"), company);
            // The folder box is not cleared, so the "2" is added to the path already there and
            // gives "Dados2".
            QTest::keyClicks(box("txbancodedados"), "2");
            pressRetorna();
            stillOpen = forms::windowExists(kWindow);
        });
        EXPECT_FALSE(stillOpen);
        EXPECT_EQ(m_ended, std::vector<int>{0});
        EXPECT_EQ(inodeOf(environment::settingsPath()), inode);
        // Compared without a filter: the settings file must be the only file in the folder, hidden
        // ones included.
        EXPECT_EQ(QDir(m_root.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"CONFIGDX.INI"});
        switch (c.outcome) {
            case Outcome::Saved:
                EXPECT_EQ(fileBytes(), after);
                EXPECT_EQ(texts(), QStringList{kRestart});
                EXPECT_EQ(environment::C_EMPRESA, company);
                break;
            case Outcome::OldTextKept:
                EXPECT_EQ(fileBytes(), before) << "both keys or neither";
                EXPECT_EQ(texts(), QStringList{notSaved()});
                EXPECT_EQ(environment::C_EMPRESA, "EMPRESA ANTIGA");
                break;
            // The bytes are not compared here, as the file may hold a part of the new text; what
            // counts is that the message names the old lines.
            case Outcome::Damaged:
                EXPECT_EQ(texts(), QStringList{damaged});
                EXPECT_EQ(environment::C_EMPRESA, "EMPRESA ANTIGA");
                break;
        }
    }
}

TEST_F(ConfigAgendaTest, TheCompanyIsTypedInCapitalsAndTheFolderKeepsItsCase) {
    run([] {
        box("txempresa")->clear();
        box("txbancodedados")->clear();
        QTest::keyClicks(box("txempresa"), "a");
        // keyClicks sends plain ASCII keys, so the accented letters are sent as events that carry
        // their text.
        QTest::sendKeyEvent(QTest::Click, box("txempresa"), Qt::Key_unknown, QStringLiteral("ç"),
                            Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Click, box("txempresa"), Qt::Key_unknown, QStringLiteral("ã"),
                            Qt::NoModifier);
        QTest::keyClicks(box("txempresa"), "o");
        QTest::keyClicks(box("txbancodedados"), "/home/Ana/dados");
        EXPECT_EQ(box("txempresa")->text(), "AÇÃO");
        EXPECT_EQ(box("txbancodedados")->text(), "/home/Ana/dados");
    });
    // The window was released by run() and not left by its button, so the program must not have
    // been ended.
    EXPECT_TRUE(m_ended.empty());
}

}  // namespace
