// The configuration window: what it saves, the restart message and a settings file that cannot be
// written.
#include <gtest/gtest.h>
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
#include "platform/ini_file.h"
#include "store/workspace.h"

namespace {

const QString kWindow = QStringLiteral("janelaconfigagenda");
const QString kRestart =
    QStringLiteral("O Sistema será fechado e deve ser reiniciado para assumir as novas configurações.");

class ConfigAgendaTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(m_root.isValid());
        environment::C_GERAL = m_root.path();
        environment::C_EMPRESA = QStringLiteral("EMPRESA ANTIGA");
        environment::C_DADOS = m_root.path() + "/Dados";
        platform::IniFile ini;
        ASSERT_TRUE(ini.open(environment::settingsPath()));
        ini.write("Config", "Nomeempresa", environment::C_EMPRESA);
        ini.write("Config", "Bancodedados", environment::C_DADOS);
    }
    void TearDown() override {
        if (QWidget* w = forms::findWindow(kWindow))
            forms::releaseWindow(w);
    }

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
        platform::IniFile ini;
        ini.open(environment::settingsPath());
        return ini.read("Config", QString::fromLatin1(key));
    }
    QStringList texts() const { return m_boxes.texts(); }

    QTemporaryDir m_root;
    std::vector<int> m_ended;
    forms::ScopedEndProgramHook m_endHook{[this](int code) { m_ended.push_back(code); }};
    forms::ScriptedMessageBoxes m_boxes;
};

TEST_F(ConfigAgendaTest, RetornaWithNothingChangedRewritesBothKeysAndEndsTheProgram) {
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

TEST_F(ConfigAgendaTest, SavesWhatWasTypedTrimmedWithTheDefaultsForEmptyBoxes) {
    struct Case {
        const char* name;
        QString company;  // typed after clearing the box
        QString folder;
        QString savedCompany;
        QString savedFolder;  // "@" stands for the start-up folder
    };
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
        m_boxes.seen.clear();
        const forms::ScopedEndProgramHook endHook([this](int code) { m_ended.push_back(code); });
        run([&c] {
            box("txempresa")->clear();
            box("txbancodedados")->clear();
            QTest::keyClicks(box("txempresa"), c.company);
            QTest::keyClicks(box("txbancodedados"), c.folder);
            pressRetorna();
        });
        EXPECT_EQ(saved("Nomeempresa"), c.savedCompany);
        QString folder = c.savedFolder;
        folder.replace("@", m_root.path());
        EXPECT_EQ(saved("Bancodedados"), folder);
        EXPECT_EQ(environment::C_EMPRESA, c.savedCompany);
        EXPECT_EQ(environment::C_DADOS, folder);
        EXPECT_EQ(texts(), QStringList{kRestart});
        EXPECT_EQ(m_ended, std::vector<int>{0});
    }
}

TEST_F(ConfigAgendaTest, ASettingsFileThatCannotBeWrittenKeepsBothOldKeysAndStillEndsTheProgram) {
    enum class Refusal { NoFolder, ReadOnlyMount, DiskFullAfterOneWrite };
    const struct {
        const char* name;
        Refusal refusal;
        bool mayBeSaved;  // the one write of both keys may go through
    } cases[] = {
        {"the start-up folder cannot hold the file", Refusal::NoFolder, false},
        {"a read-only mount", Refusal::ReadOnlyMount, false},
        {"a disk that fills after one write", Refusal::DiskFullAfterOneWrite, true},
    };
    const QString geral = environment::C_GERAL;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_ended.clear();
        m_boxes.seen.clear();
        environment::C_GERAL = geral;
        environment::C_EMPRESA = QStringLiteral("EMPRESA ANTIGA");
        const forms::ScopedEndProgramHook endHook([this](int code) { m_ended.push_back(code); });
        std::optional<platform::ScopedIniWriteRefusal> refusal;
        if (c.refusal == Refusal::NoFolder) {
            // A start-up folder under a regular file: nobody, not even root, can create the file there.
            QFile blocker(m_root.filePath("arquivo"));
            ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
            environment::C_GERAL = m_root.filePath("arquivo/inicio");
        } else if (c.refusal == Refusal::ReadOnlyMount) {
            refusal.emplace(EROFS);
        } else {
            refusal.emplace(ENOSPC, 1);
        }
        // Both keys as one text, which reads well in a failure.
        const auto keys = [] { return (saved("Nomeempresa") + " | " + saved("Bancodedados")).toStdString(); };
        const std::string before = keys();
        bool stillOpen = true;
        run([&stillOpen] {
            box("txempresa")->clear();
            box("txbancodedados")->clear();
            QTest::keyClicks(box("txempresa"), "NOVA");
            QTest::keyClicks(box("txbancodedados"), "/novo");
            pressRetorna();
            stillOpen = forms::windowExists(kWindow);
        });
        EXPECT_FALSE(stillOpen);
        EXPECT_EQ(m_ended, std::vector<int>{0});
        const std::string after = keys();
        if (c.mayBeSaved && after == "NOVA | /novo") {
            EXPECT_EQ(texts(), QStringList{kRestart});
            continue;
        }
        EXPECT_EQ(after, before) << "both keys or neither";
        ASSERT_EQ(m_boxes.seen.size(), 1u);
        EXPECT_TRUE(m_boxes.seen[0].text.startsWith("Não foi possível gravar as configurações no arquivo"));
        EXPECT_TRUE(m_boxes.seen[0].text.contains(environment::settingsPath()));
        EXPECT_EQ(environment::C_EMPRESA, "EMPRESA ANTIGA");
    }
}

// A start-up folder where the person may write the settings file but make no new file, on a disk
// that fills up in the middle of the write: the file keeps both old keys, whole.
TEST_F(ConfigAgendaTest, AFullDiskInTheMiddleOfTheRewriteInPlaceKeepsBothOldKeys) {
    QFile file(environment::settingsPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();
    // Room for a few more bytes: the new company name is longer than that.
    const platform::ScopedIniFolderRefusal folder(before.size() + 10);
    bool stillOpen = true;
    run([&stillOpen] {
        box("txempresa")->clear();
        QTest::keyClicks(box("txempresa"), "NOVA EMPRESA DE TELEFONIA, INTERNET E SERVICOS");
        QTest::keyClicks(box("txbancodedados"), "2");
        pressRetorna();
        stillOpen = forms::windowExists(kWindow);
    });
    EXPECT_FALSE(stillOpen);
    EXPECT_EQ(m_ended, std::vector<int>{0});
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before) << "both keys or neither";
    EXPECT_EQ(saved("Nomeempresa"), "EMPRESA ANTIGA");
    ASSERT_EQ(m_boxes.seen.size(), 1u);
    EXPECT_TRUE(m_boxes.seen[0].text.startsWith("Não foi possível gravar as configurações no arquivo"));
    EXPECT_EQ(environment::C_EMPRESA, "EMPRESA ANTIGA");
}

TEST_F(ConfigAgendaTest, TheCompanyIsTypedInCapitalsAndTheFolderKeepsItsCase) {
    run([] {
        box("txempresa")->clear();
        box("txbancodedados")->clear();
        QTest::keyClicks(box("txempresa"), "a");
        QTest::sendKeyEvent(QTest::Click, box("txempresa"), Qt::Key_unknown, QStringLiteral("ç"),
                            Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Click, box("txempresa"), Qt::Key_unknown, QStringLiteral("ã"),
                            Qt::NoModifier);
        QTest::keyClicks(box("txempresa"), "o");
        QTest::keyClicks(box("txbancodedados"), "/home/Ana/dados");
        EXPECT_EQ(box("txempresa")->text(), "AÇÃO");
        EXPECT_EQ(box("txbancodedados")->text(), "/home/Ana/dados");
    });
    EXPECT_TRUE(m_ended.empty());
}

}  // namespace
