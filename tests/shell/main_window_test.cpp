/*
 * Drives the main window with real Qt key and close events and checks its caption, its geometry
 * and the way out of the program. Message boxes and the end of the program are replaced by
 * recorders, so a test queues an answer, triggers the exit, and then reads which question was
 * asked and which exit code was reported. The window takes its title and size from the environment
 * globals, which the fixture sets before a window is created. The exit tests run once per trigger,
 * so Esc, Alt+F4 and closing must behave alike.
 */
#include "shell/main_window.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUuid>

#include "environment/ambiente.h"
#include "forms/form_registry.h"
#include "forms/message_box.h"
#include "forms/release_all.h"
#include "globals/globals.h"

namespace {

// Compared as a whole with the recorded box, so the CR LF pair and the accents count.
const QString kQuestion = QStringLiteral("Confirma a saída do sistema?\r\n(Faça o Backup regularmente!)");

class MainWindowFrame : public ::testing::Test {
  protected:
    void SetUp() override {
        environment::C_ABREVPROG = QStringLiteral("Agenda");
        environment::C_EMPRESA = QStringLiteral("ACME");
        environment::LJANELA = 800;
        environment::AJANELA = 580;
        environment::W_ARQUIV1.clear();
    }
    // A window that a test has already destroyed leaves the pointer null, and deleting null does
    // nothing. This runs before the members are destroyed, so the scripted boxes and the end hook
    // are still in place while the window goes.
    void TearDown() override { delete m_window.data(); }
    shell::MainWindow* open() {
        m_window = shell::createMainWindow();
        m_window->show();
        m_window->activateWindow();
        // EXPECT rather than ASSERT, because ASSERT returns without a value and would not compile
        // in a function that returns a pointer.
        EXPECT_TRUE(QTest::qWaitForWindowActive(m_window));
        return m_window;
    }

    forms::ScriptedMessageBoxes m_boxes;
    std::vector<int> m_ended;
    // Declared after m_ended because its lambda writes there: members are destroyed in reverse
    // order, so the hook goes before the vector.
    forms::ScopedEndProgramHook m_endHook{[this](int code) { m_ended.push_back(code); }};
    // Does not own the window; it turns null on destruction, which the Yes test uses as proof that
    // the window was deleted.
    QPointer<shell::MainWindow> m_window;
};

// The company name is trimmed before it joins the caption, so "  ACME LTDA  " gives "... - ACME
// LTDA", while an empty or blank name leaves the caption ending in the dash and one space.
TEST_F(MainWindowFrame, TitleSizeAndName) {
    struct Case {
        const char* company;
        const char* title;
    } cases[] = {
        {"  ACME LTDA  ", "Korvine v8.1.1_2023 - ACME LTDA"},
        {"", "Korvine v8.1.1_2023 - "},
        {"   ", "Korvine v8.1.1_2023 - "},
        {"EMPRESA PADRÃO", "Korvine v8.1.1_2023 - EMPRESA PADRÃO"},
    };
    for (const Case& c : cases) {
        environment::C_EMPRESA = QString::fromUtf8(c.company);
        // The window dies at the end of each pass, so the main window check below must find the
        // new one and not a leftover from the previous case.
        std::unique_ptr<shell::MainWindow> w(shell::createMainWindow());
        EXPECT_EQ(w->windowTitle(), QString::fromUtf8(c.title));
        EXPECT_EQ(w->objectName(), QStringLiteral("janelaagenda"));
        EXPECT_EQ(w->size(), QSize(800, 580));
        EXPECT_EQ(w->pos(), QPoint(0, 0));
        EXPECT_FALSE(w->windowIcon().isNull());
        EXPECT_EQ(forms::mainWindow(), w.get());
    }
}

enum class Trigger { Esc, AltF4, CloseBox };

class ExitQuestion : public MainWindowFrame, public ::testing::WithParamInterface<Trigger> {
  protected:
    void pull(QWidget* w) {
        switch (GetParam()) {
            case Trigger::Esc:
                QTest::keyClick(w, Qt::Key_Escape);
                break;
            case Trigger::AltF4:
                QTest::keyClick(w, Qt::Key_F4, Qt::AltModifier);
                break;
            case Trigger::CloseBox:
                // Qt sends the widget a close event for this call, as it does when the user closes
                // the window from its frame.
                w->close();
                break;
        }
    }
};

TEST_P(ExitQuestion, NoLeavesTheProgramAsItWas) {
    shell::MainWindow* w = open();
    // Queued before the trigger, since the question is asked and answered before pull() returns.
    m_boxes.answers = {forms::MsgResult::No};
    pull(w);

    // ASSERT, because the next line reads element 0.
    ASSERT_EQ(m_boxes.seen.size(), 1u);
    const forms::MessageRequest& box = m_boxes.seen[0];
    EXPECT_EQ(box.title, QStringLiteral("Agenda"));
    EXPECT_EQ(box.text, kQuestion);
    EXPECT_EQ(box.buttons, forms::MsgButtons::YesNo);
    EXPECT_EQ(box.icon, forms::MsgIcon::Question);
    EXPECT_TRUE(m_ended.empty());
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(forms::windowExists(QStringLiteral("janelaagenda")));
    EXPECT_FALSE(forms::releasingAllWindows());
}

TEST_P(ExitQuestion, YesReleasesEveryWindowErasesTheTemporaryTableAndEndsWithCodeZero) {
    QTemporaryDir dir;
    environment::W_ARQUIV1 = dir.filePath(QStringLiteral("0001.TMP"));
    QFile tmp(environment::W_ARQUIV1);
    // An empty file is enough to stand for the temporary table; it is closed again so that the
    // test holds no handle when the program erases it.
    ASSERT_TRUE(tmp.open(QIODevice::WriteOnly));
    tmp.close();
    shell::MainWindow* w = open();
    auto* other = new QWidget;
    other->setObjectName(QStringLiteral("janelarecados"));
    other->show();
    // Showing the second window may have taken the activation, so the main window takes it back
    // before the key is sent.
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    QPointer<QWidget> otherGuard(other);

    m_boxes.answers = {forms::MsgResult::Yes};
    pull(w);

    EXPECT_EQ(m_boxes.seen.size(), 1u);
    // Comparing the whole vector also proves that the program was ended exactly once.
    EXPECT_EQ(m_ended, std::vector<int>{0});
    EXPECT_FALSE(QFile::exists(environment::W_ARQUIV1));
    EXPECT_FALSE(forms::windowExists(QStringLiteral("janelaagenda")));
    EXPECT_FALSE(forms::windowExists(QStringLiteral("janelarecados")));
    // Deletions requested with deleteLater() wait for an event loop, and none is running here.
    // Delivering them by hand lets the two guards show that the windows were really destroyed and
    // not just hidden.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(m_window.isNull());
    EXPECT_TRUE(otherGuard.isNull());
}

INSTANTIATE_TEST_SUITE_P(Triggers, ExitQuestion,
                         ::testing::Values(Trigger::Esc, Trigger::AltF4, Trigger::CloseBox),
                         [](const auto& p) {
                             // The returned text ends the test name, as in
                             // Triggers/ExitQuestion.NoLeavesTheProgramAsItWas/Esc. GoogleTest
                             // wants these suffixes unique and free of blanks and punctuation.
                             switch (p.param) {
                                 case Trigger::Esc:
                                     return std::string("Esc");
                                 case Trigger::AltF4:
                                     return std::string("AltF4");
                                 default:
                                     return std::string("CloseBox");
                             }
                         });

TEST_F(MainWindowFrame, HotKeysDoNothingWhileAModalWindowIsInFront) {
    shell::MainWindow* w = open();
    QDialog dialog(w);
    dialog.setObjectName(QStringLiteral("janelaedcontato"));
    bool checked = false;
    // exec() below blocks, so the checks are queued first and run from the dialog's own event
    // loop, while it is modal.
    QTimer::singleShot(0, [&] {
        EXPECT_TRUE(QTest::qWaitForWindowActive(&dialog));
        QTest::keyClick(w, Qt::Key_Escape);
        QTest::keyClick(w, Qt::Key_F4, Qt::AltModifier);
        EXPECT_TRUE(m_boxes.seen.empty());
        checked = true;
        QTest::keyClick(&dialog, Qt::Key_Escape);  // closes the modal window itself
    });
    EXPECT_EQ(dialog.exec(), QDialog::Rejected);
    // Without this flag the test could pass even if the queued checks had never run.
    EXPECT_TRUE(checked);
    EXPECT_TRUE(m_boxes.seen.empty());
    EXPECT_TRUE(w->isVisible());
}

TEST_F(MainWindowFrame, ReleaseHandlerWithoutATemporaryTableIsSilent) {
    open();
    // A name that points to no file: the release must pass over it without a message box and still
    // end the program with code 0.
    environment::W_ARQUIV1 = QStringLiteral("/nao/existe/0001.TMP");
    forms::releaseAllWindows();
    EXPECT_TRUE(m_boxes.seen.empty());
    EXPECT_EQ(m_ended, std::vector<int>{0});
}

}  // namespace
