/*
 * Checks the library's start-up, SETAGERAL, its close-down, FECHAGERAL, and two small
 * process-guard functions. These work on program-wide state, so the fixtures save or reset what a
 * test changes and put scoped substitutes in place of the screen, clock, Documents folder,
 * instance key and end of program. A ScriptedMessageBoxes object collects the messages shown, and
 * the tests read its list after the call. Path slots link the two halves: start-up empties them,
 * and close-down erases the files that the lower ones name.
 */
#include "funcoes/geral.h"
#include "forms/session.h"
#include "funcoes/globais.h"
#include "funcoes/guardiao.h"

#include "forms/data_browse.h"
#include "forms/message_box.h"
#include "forms/release_all.h"
#include "funcoes_support.h"
#include "platform/clock.h"
#include "platform/date_rules.h"
#include "platform/ini_file.h"
#include "platform/process_list.h"
#include "platform/screen.h"
#include "platform/single_instance.h"
#include "platform/user_folders.h"
#include "store/types.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <QApplication>
#include <QFont>
#include <QUuid>
#include <cerrno>
#include <optional>

namespace {

using funcoes_test::InTempFolder;

// Program-wide settings that SETAGERAL changes, put back after each test.
class Setageral : public InTempFolder {
  protected:
    // The base part runs first, then the current values are read, before the test body can call
    // SETAGERAL and change them.
    void SetUp() override {
        InTempFolder::SetUp();
        m_font = QApplication::font();
        m_synchronized = forms::browseSynchronized();
        m_hidden = store::deletedHidden();
        m_epoch = platform::dateEpoch();
        m_cep = environment::VETORCEP;
    }
    // Undoes the settings in the test's own scope before the base closes the work areas and leaves
    // the folder. The lock layout goes back to the fixed value 1, which the second-copy test
    // relies on.
    void TearDown() override {
        QApplication::setFont(m_font);
        forms::setBrowseSynchronized(m_synchronized);
        store::setDeletedHidden(m_hidden);
        store::setLockLayout(1);
        platform::setDateEpoch(m_epoch);
        environment::VETORCEP = m_cep;
        for (int slot = 1; slot <= funcoes::PATH_SLOTS; ++slot) {
            funcoes::W_ARQUIV(slot).clear();
        }
        InTempFolder::TearDown();
    }

    // Exit codes asked for during the test. Declared before the hook that writes to it, so it is
    // destroyed after the hook.
    std::vector<int> m_ended;
    // A fresh key for each test keeps another run on the same machine from being taken for a
    // second copy.
    forms::ScopedInstanceKey m_key{QStringLiteral("/test/korvine-") +
                                   QUuid::createUuid().toString(QUuid::WithoutBraces)};
    // Wide enough that SETAGERAL shows no screen warning unless a test sets a smaller size.
    platform::ScopedScreenSize m_screen{platform::ScreenSize{1280, 1024}};
    forms::ScopedEndProgramHook m_endHook{[this](int code) { m_ended.push_back(code); }};

  private:
    QFont m_font;
    bool m_synchronized = true;
    bool m_hidden = false;
    int m_epoch = 0;
    QStringList m_cep;
};

TEST_F(Setageral, EveryVariableAndPathSlotGetsItsStartValueAtEachCall) {
    // The second round proves that the values are set at each call, not just the first, and that
    // calling again in the same process is not taken for a second copy.
    for (int call = 0; call < 2; ++call) {
        // Wrong values go in first, so the checks below cannot pass on values left from before.
        funcoes::V_ALTURETRATO = funcoes::V_LARGPAISAGEM = 1;
        funcoes::C_CODIUSU = 7;
        funcoes::V_PRINT = false;
        funcoes::NOMEPRINT = QStringLiteral("HP");
        funcoes::C_HELPLIGADO = true;
        funcoes::VTESTAGUARDIAO = true;
        funcoes::W_VARPESQ = QStringLiteral("x");
        environment::VETORCEP = {QStringLiteral("a")};
        // Only a few slots are filled, among them the first and the high number 9299, but the
        // check further down goes through all of them.
        for (int slot : {1, 2, 4000, 9299}) {
            funcoes::W_ARQUIV(slot) = QStringLiteral("/tmp/x");
        }

        forms::ScriptedMessageBoxes boxes;
        EXPECT_TRUE(funcoes::SETAGERAL());
        EXPECT_TRUE(boxes.seen.empty());
        EXPECT_TRUE(m_ended.empty());

        EXPECT_EQ(funcoes::V_ALTURETRATO, 280);
        EXPECT_EQ(funcoes::V_ALTUPAISAGEM, 200);
        EXPECT_EQ(funcoes::V_LARGRETRATO, 200);
        EXPECT_EQ(funcoes::V_LARGPAISAGEM, 280);
        EXPECT_EQ(funcoes::C_CODIUSU, 0);
        EXPECT_TRUE(funcoes::V_PRINT);
        EXPECT_TRUE(funcoes::NOMEPRINT.isEmpty());
        EXPECT_FALSE(funcoes::C_HELPLIGADO);
        EXPECT_FALSE(funcoes::VTESTAGUARDIAO);
        EXPECT_TRUE(funcoes::W_VARPESQ.isEmpty());
        EXPECT_EQ(environment::VETORCEP, QStringList(5, QString()));
        for (int slot = 1; slot <= funcoes::PATH_SLOTS; ++slot) {
            // ASSERT, so that one fault does not report thousands of slots.
            ASSERT_TRUE(funcoes::W_ARQUIV(slot).isEmpty()) << slot;
        }
        EXPECT_TRUE(environment::W_ARQUIV1.isEmpty()) << "slot 1 is the search table's path";
    }
}

TEST_F(Setageral, TheRunTimeSettingsAreTheLibrarysOwn) {
    // Both settings start at something else than SETAGERAL should leave; with the epoch at 1900,
    // the year 44 would be read as 1944.
    forms::setBrowseSynchronized(true);
    platform::setDateEpoch(1900);
    forms::ScriptedMessageBoxes boxes;
    ASSERT_TRUE(funcoes::SETAGERAL());
    // The two-digit years cover 1945 to 2044, so 44 and 45 are the two sides of the turn. The day
    // comes before the month.
    EXPECT_EQ(platform::parseDate(QStringLiteral("01/02/44")), QDate(2044, 2, 1));
    EXPECT_EQ(platform::parseDate(QStringLiteral("01/02/45")), QDate(1945, 2, 1));
    EXPECT_EQ(QApplication::font().family(), QStringLiteral("Times New Roman"));
    EXPECT_EQ(QApplication::font().pointSize(), 10);
    EXPECT_FALSE(forms::browseSynchronized());
    EXPECT_TRUE(store::deletedHidden());
    EXPECT_EQ(store::lockLayout(), 2);
}

TEST_F(Setageral, AScreenNarrowerThan1024PixelsGetsAWarning) {
    const QString warning = QStringLiteral(
        "A Configuração de Vídeo do Computador está abaixo da configuração ideal que é de 1024 por 768. O "
        "Sistema "
        "pode ser executado nesta configuração porém podem ocorrer distorções visuais que dificultarão o uso "
        "do "
        "sistema.");
    for (int width : {1023, 800, 1024, 1366}) {
        // Takes the place of the fixture's 1280 pixels for this round only. The width 1024 itself
        // gives no warning, and a narrow screen does not stop the start-up: the call still returns
        // true.
        const platform::ScopedScreenSize screen(platform::ScreenSize{width, 768});
        forms::ScriptedMessageBoxes boxes;
        EXPECT_TRUE(funcoes::SETAGERAL());
        if (width < 1024) {
            ASSERT_EQ(boxes.seen.size(), 1u) << width;
            EXPECT_EQ(boxes.seen[0].text, warning);
            EXPECT_EQ(boxes.seen[0].title, QStringLiteral("Agenda"));
            EXPECT_EQ(boxes.seen[0].icon, forms::MsgIcon::Information);
        } else {
            EXPECT_TRUE(boxes.seen.empty()) << width;
        }
    }
}

TEST_F(Setageral, ASecondCopyIsStoppedBeforeAnythingElse) {
    const QString key = QStringLiteral("/test/korvine-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    platform::InstanceLock other(key);  // held as another copy would
    ASSERT_TRUE(other.held());
    // Replaces the fixture's own key, so SETAGERAL tries for the lock already held above.
    const forms::ScopedInstanceKey sameKey(key);
    forms::ScriptedMessageBoxes boxes;
    EXPECT_FALSE(funcoes::SETAGERAL());
    // The hook only records the code and returns, so SETAGERAL comes back and its false result can
    // be checked as well.
    EXPECT_EQ(m_ended, std::vector<int>{0});
    ASSERT_EQ(boxes.seen.size(), 1u);
    EXPECT_EQ(boxes.seen[0].title, QStringLiteral("Pare"));
    EXPECT_EQ(boxes.seen[0].text, QStringLiteral("Programa já está em execução"));
    // Still the value from before the call; a completed start-up would have left 2.
    EXPECT_EQ(store::lockLayout(), 1);
}

// FECHAGERAL with a Documents folder of the test's and the clock at 17/12/2026 09:05:42.
class Fechageral : public InTempFolder {
  protected:
    void SetUp() override {
        InTempFolder::SetUp();
        // The folder has to exist before FECHAGERAL writes the stamp; m_folders only holds its
        // path.
        ASSERT_TRUE(QDir(folder()).mkdir(QStringLiteral("Documents")));
        m_code = funcoes::CODIUSU;
    }
    void TearDown() override {
        funcoes::CODIUSU = m_code;
        for (int slot = 1; slot <= funcoes::PATH_SLOTS; ++slot) {
            funcoes::W_ARQUIV(slot).clear();
        }
        InTempFolder::TearDown();
    }
    QString stamp() const { return path(QStringLiteral("Documents/USUADX.INI")); }
    QString read(const QString& key) const {
        platform::IniFile ini;
        EXPECT_TRUE(ini.open(stamp()));
        return ini.read(QStringLiteral("Config"), key, QStringLiteral("<none>"));
    }

    // path() can be used in this initializer because the base class, with its temporary folder, is
    // built before the members.
    platform::FixedUserFolders m_folders{path(QStringLiteral("Documents"))};
    // The seconds are there to show that they are left out: the stamp holds 09:05.
    platform::ManualClock m_clock{QDateTime(QDate(2026, 12, 17), QTime(9, 5, 42))};

  private:
    QVariant m_code;
};

TEST_F(Fechageral, FilesNamedInTheFirst4000SlotsAreErasedAndLaterOnesKept) {
    const struct {
        int slot;
        // 4000 is the last slot whose file is erased and 4001 the first whose file stays.
        bool erased;
    } cases[] = {{1, true}, {2, true}, {4000, true}, {4001, false}, {9299, false}};
    for (const auto& c : cases) {
        const QString file = path(QStringLiteral("tmp%1.TMP").arg(c.slot));
        touch(file);
        funcoes::W_ARQUIV(c.slot) = file;
    }
    // A slot that names a file not on the disk must be passed over without a message.
    funcoes::W_ARQUIV(3) = path(QStringLiteral("missing.TMP"));
    forms::ScriptedMessageBoxes boxes;
    funcoes::FECHAGERAL();
    for (const auto& c : cases) {
        EXPECT_EQ(QFile::exists(path(QStringLiteral("tmp%1.TMP").arg(c.slot))), !c.erased) << c.slot;
    }
    EXPECT_TRUE(boxes.seen.empty());
}

TEST_F(Fechageral, TheExitStampReplacesItsThreeKeysAndKeepsTheRest) {
    {
        QFile f(stamp());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Outra stands between the replaced keys and Mais is a section of its own, so the test
        // notices if the file is rewritten with only the three new values.
        f.write("[Config]\nUsuario=99\nOutra=fica\nDatasaida=01/01/2000\nHorasaida=00:00\n[Mais]\nChave=1\n");
    }
    funcoes::CODIUSU = 12;
    funcoes::FECHAGERAL();
    EXPECT_EQ(read(QStringLiteral("Usuario")), QStringLiteral("12"));
    EXPECT_EQ(read(QStringLiteral("Datasaida")), QStringLiteral("17/12/2026"));
    EXPECT_EQ(read(QStringLiteral("Horasaida")), QStringLiteral("09:05"));
    EXPECT_EQ(read(QStringLiteral("Outra")), QStringLiteral("fica"));
    platform::IniFile ini;
    ASSERT_TRUE(ini.open(stamp()));
    EXPECT_EQ(ini.read(QStringLiteral("Mais"), QStringLiteral("Chave")), QStringLiteral("1"));
}

TEST_F(Fechageral, TheUserCodeIsWrittenAsText) {
    // A whole number held as a double loses its decimals, 2.5 keeps a point and not a comma, and
    // an unset code writes the key with an empty value.
    const struct {
        QVariant code;
        QString text;
    } cases[] = {{QVariant(12), QStringLiteral("12")},
                 {QVariant(12.0), QStringLiteral("12")},
                 {QVariant(2.5), QStringLiteral("2.5")},
                 {QVariant(QStringLiteral("ABC")), QStringLiteral("ABC")},
                 {QVariant(), QString()}};
    for (const auto& c : cases) {
        funcoes::CODIUSU = c.code;
        funcoes::FECHAGERAL();
        EXPECT_EQ(read(QStringLiteral("Usuario")), c.text);
    }
}

TEST_F(Fechageral, AStampFileThatCannotBeOpenedOrWrittenGivesTheIniMessageAndTheCloseDownGoesOn) {
    const QByteArray before = "[Config]\nUsuario=99\nDatasaida=01/01/2000\nHorasaida=00:00\n";
    // Three ways to fail: the path cannot exist, the write is refused with a simulated system
    // error, or the file's real permissions forbid it. Each has its own number in the message.
    enum class Refusal { DocumentsIsAFile, ReadOnlyMount, ReadOnlyFile };
    const struct {
        const char* name;
        Refusal refusal;
        int dosError;
    } cases[] = {
        {"the Documents folder is a file", Refusal::DocumentsIsAFile, 3},
        {"an existing file on a read-only mount", Refusal::ReadOnlyMount, 19},
        {"an existing read-only file", Refusal::ReadOnlyFile, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.refusal == Refusal::ReadOnlyFile && ::geteuid() == 0) {
            continue;  // root ignores file modes; the mount case covers it
        }
        // Clears the file left by the previous case, so that each one starts from its own set-up.
        QFile::remove(stamp());
        // Both stay empty unless the case needs them, and whatever is put in place ends with the
        // round, so no refusal reaches the next case.
        std::optional<platform::FixedUserFolders> notAFolder;
        std::optional<platform::ScopedIniWriteRefusal> mount;
        if (c.refusal == Refusal::DocumentsIsAFile) {
            touch(path(QStringLiteral("plain")));
            notAFolder.emplace(path(QStringLiteral("plain")));
        } else {
            QFile f(stamp());
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(before);
            f.close();
            if (c.refusal == Refusal::ReadOnlyMount) {
                mount.emplace(EROFS);
            } else {
                ASSERT_TRUE(f.setPermissions(QFileDevice::ReadOwner));
            }
        }
        touch(path(QStringLiteral("t.TMP")));
        // Gives the close-down some other work, to show that the failed stamp does not keep
        // temporary files from being erased.
        funcoes::W_ARQUIV(5) = path(QStringLiteral("t.TMP"));
        funcoes::CODIUSU = 12;
        forms::ScriptedMessageBoxes boxes;
        funcoes::FECHAGERAL();
        // Exactly one message is expected, not one for each of the three keys.
        ASSERT_EQ(boxes.seen.size(), 1u);
        EXPECT_EQ(boxes.seen[0].title, QStringLiteral("Informação"));
        EXPECT_EQ(boxes.seen[0].text,
                  QStringLiteral("Error opening a file INI. DOS ERROR: %1").arg(c.dosError));
        EXPECT_FALSE(QFile::exists(path(QStringLiteral("t.TMP"))));
        // With a plain file as the Documents folder there is no stamp to compare. In the other
        // cases a refused write must leave the old content byte for byte.
        if (c.refusal != Refusal::DocumentsIsAFile) {
            QFile f(stamp());
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_EQ(f.readAll(), before);
            QFile::setPermissions(stamp(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        }
    }
}

TEST(WnTestaguardiao, TheSecurityPluginIsFoundAnywhereInAProcessPathWithoutRegardToCase) {
    using Entries = std::vector<platform::ProcessEntry>;
    // The folder "warsa" is one letter short and must not match. In the row with a match followed
    // by others, the later entries must not set the result back to false.
    const struct {
        const char* name;
        Entries entries;
        bool found;
    } cases[] = {
        {"no processes", {}, false},
        {"ordinary processes", {{10, "/usr/bin/korvine"}, {11, "/usr/lib/warsa/x"}}, false},
        {"a folder named Warsaw in mixed case", {{10, "/opt/Programas/wArSaW/core.exe"}}, true},
        {"gbpsv.exe in lower case", {{10, "/usr/bin/a"}, {12, "C:/GbPlugin/gbpsv.exe"}}, true},
        {"a match followed by others", {{1, "/x/WARSAW"}, {2, "/usr/bin/b"}, {0, ""}}, true},
        {"empty entries only", {{0, ""}, {0, ""}}, false},
    };
    for (const auto& c : cases) {
        const platform::FixedProcesses list(c.entries);
        // Starts as the opposite of the expected value, so the call has to write the variable both
        // when it finds something and when it does not.
        funcoes::VTESTAGUARDIAO = !c.found;
        funcoes::WN_TESTAGUARDIAO();
        EXPECT_EQ(funcoes::VTESTAGUARDIAO, c.found) << c.name;
    }
}

TEST(WnFinalizab, AsksToCloseWithTheXButtonAndGivesFalse) {
    // This test has no fixture, so it keeps the program's title and puts it back itself.
    const QString old = environment::C_ABREVPROG;
    environment::C_ABREVPROG = QStringLiteral("Agenda");
    forms::ScriptedMessageBoxes boxes;
    // The function only asks the user to close the window and reports false.
    EXPECT_FALSE(funcoes::WN_FINALIZAB());
    ASSERT_EQ(boxes.seen.size(), 1u);
    EXPECT_EQ(boxes.seen[0].text,
              QStringLiteral("Foram detectados processos que causam instabilidade no sistema. "
                             "Por favor use o botão de fechamento da janela no canto superior "
                             "direito \"X\"."));
    EXPECT_EQ(boxes.seen[0].icon, forms::MsgIcon::Information);
    environment::C_ABREVPROG = old;
}

}  // namespace
