#pragma once

// Driving windows as a person would in tests: waiting for a window, typing, hot keys.
#include <gtest/gtest.h>
#include <QLabel>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <functional>

#include "forms/data_browse.h"

namespace testing_support {

// A visible top-level window of that name, or nullptr.
QWidget* openWindow(const QString& name);

// Runs step on w; if the step leaves w open, fails the test and closes it after 10 s so that a
// failing test cannot hang.
void stepWithDeadline(QWidget* w, const std::function<void(QWidget*)>& step);

// Runs step once a visible window of that name appears (checked every 10 ms). A window the step
// leaves open is closed after 10 s so that a failing test cannot hang. Deleting the returned timer
// calls the watch off.
QPointer<QTimer> whenWindow(const QString& name, std::function<void(QWidget*)> step);

template <class T = QWidget>
T* child(QWidget* window, const char* name) {
    T* c = window->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(c, nullptr) << name;
    return c;
}

// Types text key by key into w, as a person would.
void type(QWidget* w, const QString& text);

// Puts clip on the clipboard and pastes it into w with Ctrl+V.
void paste(QWidget* w, const QString& clip);

// Empties a box as a person would (select all, delete) and types text into it.
void retype(QWidget* w, const QString& text);

// True when the label draws its text as it stands, not as markup.
bool drawnAsPlainText(QLabel* label);

// Lets events run until pred holds or ms pass; gives pred's last value.
bool waitFor(const std::function<bool()>& pred, int ms = 3000);

// A window made active, so that its hot keys answer.
void activate(QWidget* w);

// What a person does with the title bar's buttons and the task bar: the window minimised, then
// brought back and made active.
void minimiseAndRestore(QWidget* w);

// Alt+letter on the window's focus widget, as the tool buttons' hot keys are pressed.
void altKey(QWidget* window, char letter);

// The desktop's close request to a window (its close box, Alt+F4 of the window manager).
void desktopCloseRequest(QWidget* window);

// A key on the window's focus widget.
void key(QWidget* window, Qt::Key k);

// While alive, every turn of the event loop (up to `times` turns) does to a browse what the window
// system and the program's own refreshes may do while a walk of its table lets window messages run:
// its window resized (two sizes in turn), the browse hidden and shown again, and refreshed.
class BrowseDisturbance {
  public:
    explicit BrowseDisturbance(forms::DataBrowse* browse, int times = 40);
    ~BrowseDisturbance();
    BrowseDisturbance(const BrowseDisturbance&) = delete;
    BrowseDisturbance& operator=(const BrowseDisturbance&) = delete;

    // Once now, from the caller (a box answered in a test), without waiting for the event loop.
    void disturbOnce();
    int times() const { return m_times; }

  private:
    QPointer<forms::DataBrowse> m_browse;
    QTimer m_timer;
    int m_times = 0;
};

}  // namespace testing_support
