/*
 * Lets a test work on real table files through the program-wide workspace. SetUp points the
 * environment globals at a fresh folder, creates the files and opens them; the add helpers then
 * append records straight to those tables, and buildWindow() puts the window on top. The globals,
 * the workspace, the end hook and TMPDIR belong to the whole process, so TearDown has to clear
 * what the next test would otherwise inherit.
 */
#pragma once

// A data folder with its tables open as at start-up, a fixed clock, scripted message boxes and a
// private temporary folder of the test's own; optionally the main window built on it.
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QMainWindow>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

#include "../support/tables_support.h"
#include "environment/abre_arq.h"
#include "environment/cria_arq.h"
#include "environment/globals.h"
#include "forms/message_box.h"
#include "forms/release_all.h"
#include "platform/clock.h"
#include "platform/codepage.h"
#include "shell/main_window.h"
#include "shell/main_window_contents.h"
#include "store/workspace.h"

namespace testing_support {

class OpenTables : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(m_root.isValid());
        m_start = m_root.filePath("start");
        QDir().mkpath(m_start);
        QDir().mkpath(m_root.filePath("tmp"));
        // A null array means the variable was not set, as opposed to set but empty; TearDown
        // relies on the difference.
        m_oldTmp = qgetenv("TMPDIR");
        // Set before the tables are created, so that temporary files asked of Qt land in the
        // test's own folder on Unix.
        qputenv("TMPDIR", QFile::encodeName(m_root.filePath("tmp")));
        forms::setEndProgramHook([this](int code) { m_ended.push_back(code); });
        environment::C_ABREVPROG = QStringLiteral("Agenda");
        environment::C_EMPRESA = QStringLiteral("ACME");
        environment::C_GERAL = m_start;
        environment::C_DADOS = m_start + "/ARQUIVO";
        environment::LJANELA = 1024;
        environment::AJANELA = 748;
        environment::W_ARQUIV1.clear();
        // Records marked as deleted are skipped from here on, which the tests of deleted messages
        // and appointments depend on.
        store::setDeletedHidden(true);
        // Creation comes first: the folder is new and there is nothing to open yet.
        environment::CRIA_ARQ();
        ASSERT_TRUE(environment::ABRE_ARQ());
    }

    void TearDown() override {
        // The window goes while the tables it was built on are still open.
        delete m_window.data();
        store::workspace().closeAll();
        if (!environment::W_ARQUIV1.isEmpty()) {
            QFile::remove(environment::W_ARQUIV1);
            environment::W_ARQUIV1.clear();
        }
        // The installed lambda holds this fixture's address and must not outlive it.
        forms::setEndProgramHook({});
        if (m_oldTmp.isNull()) {
            qunsetenv("TMPDIR");
        } else {
            qputenv("TMPDIR", m_oldTmp);
        }
    }

    QString dataFile(const QString& name) const { return m_start + "/ARQUIVO/" + name; }

    store::RecNo addContact(const char* name, const char* mobile = "") {
        store::WorkArea& a = store::workspace().get("agenda");
        EXPECT_TRUE(a.append());
        // The name arrives as UTF-8 and is stored in the ANSI code page; the mobile number is
        // passed on unconverted.
        a.putC("un_nometel", platform::toAnsi(QString::fromUtf8(name)));
        a.putC("un_celutel", mobile);
        a.commit();
        a.unlock();
        return a.recNo();
    }

    store::RecNo addAppointment(const char* date, const char* time, int situation, bool deleted = false) {
        EXPECT_TRUE(appendAppointment(date, time, situation, deleted));
        // The append leaves the table on the new record, so its number can be read from the
        // current position.
        return store::workspace().get("agendar").recNo();
    }

    void addMessage(const char* date, const char* time) {
        store::WorkArea& a = store::workspace().get("recado");
        EXPECT_TRUE(a.append());
        // Dates are given as eight digits, year first, such as 20261216.
        a.putD("data", date);
        a.putC("hora", time);
        a.putC("nomedest", "FULANO");
        a.commit();
        a.unlock();
    }

    // The main window as MAIN builds it, shown and active.
    shell::MainWindow* buildWindow() {
        m_window = shell::createMainWindow();
        shell::buildMainWindowContents(*m_window);
        shell::selectContactsBrowse(*m_window);
        m_window->show();
        m_window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(m_window));
        return m_window;
    }

    // Gives null when no child has both this name and this type. The window must exist, since
    // m_window is dereferenced unchecked.
    template <class T>
    T* child(const char* name) const {
        return m_window->findChild<T*>(QString::fromLatin1(name));
    }

    QTemporaryDir m_root;
    QString m_start;
    QByteArray m_oldTmp;
    std::vector<int> m_ended;
    forms::ScriptedMessageBoxes m_boxes;
    // The tests' dates are chosen around this moment: 20261216 is today until a test moves the
    // clock.
    platform::ManualClock m_clock{QDateTime(QDate(2026, 12, 16), QTime(14, 30, 5))};
    QPointer<shell::MainWindow> m_window;
};

}  // namespace testing_support
