#pragma once

// The whole program on a small data folder: two contacts, an appointment on every day of December
// 2026 up to the 28th, the main window built and every window plugged into it, and a lock held by
// another program waited for as the program waits for it.
#include <QString>

#include "app/main_window_actions.h"
#include "forms/lock_wait.h"
#include "shell/main_window_contents.h"
#include "support/open_tables.h"

namespace app_test {

class WholeProgram : public testing_support::OpenTables {
  protected:
    void SetUp() override {
        OpenTables::SetUp();
        addContact("ANA MARIA", "(11) 90000-0001");
        addContact("BRUNO", "(11) 90000-0002");
        for (int day = 1; day <= 28; ++day) {
            addAppointment(
                QStringLiteral("202612%1").arg(day, 2, 10, QLatin1Char('0')).toLatin1().constData(), "15:00",
                1);
        }
        app::plugMainWindowActions();
        buildWindow();
    }
    void TearDown() override {
        shell::mainWindowActions() = {};
        OpenTables::TearDown();
    }

    const forms::ScopedLockWaits m_lockWaits;
};

}  // namespace app_test
