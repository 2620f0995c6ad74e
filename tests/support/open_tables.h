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

#include "environment/abre_arq.h"
#include "environment/cria_arq.h"
#include "forms/message_box.h"
#include "forms/release_all.h"
#include "globals/globals.h"
#include "platform/clock.h"
#include "platform/codepage.h"
#include "shell/main_window.h"
#include "shell/main_window_contents.h"
#include "store/workspace.h"
#include "support/table_holder.h"

namespace testing_support {

class OpenTables : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    QString dataFile(const QString& name) const { return m_start + "/ARQUIVO/" + name; }

    store::RecNo addContact(const char* name, const char* mobile = "");

    store::RecNo addAppointment(const char* date, const char* time, int situation, bool deleted = false);

    void addMessage(const char* date, const char* time);

    // The main window as MAIN builds it, shown and active.
    shell::MainWindow* buildWindow();

    template <class T>
    T* child(const char* name) const {
        return m_window->findChild<T*>(QString::fromLatin1(name));
    }

    QTemporaryDir m_root;
    QString m_start;
    QByteArray m_oldTmp;
    std::vector<int> m_ended;
    forms::ScopedEndProgramHook m_endHook{[this](int code) { m_ended.push_back(code); }};
    forms::ScriptedMessageBoxes m_boxes;
    platform::ManualClock m_clock{QDateTime(QDate(2026, 12, 16), QTime(14, 30, 5))};
    QPointer<shell::MainWindow> m_window;
};

}  // namespace testing_support
