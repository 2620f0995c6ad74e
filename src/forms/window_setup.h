#pragma once

#include <QFont>
#include <QString>
#include <Qt>
#include <functional>

class QCloseEvent;
class QWidget;

namespace forms {

// A window not yet shown: its name, title, icon (the program's unless told), its window flags and a
// fixed size.
void prepareWindow(QWidget* w, const QString& name, const QString& title, int width, int height,
                   Qt::WindowFlags flags, const QString& icon = QStringLiteral(":/ICONEAB"));

// A child window of the main window: of the dialog kind, so the desktop keeps it above its owner,
// with a title bar and no caption buttons (no system menu, hence no close box), fixed size.
void prepareChildWindow(QWidget* w, const QString& name, const QString& title, int width, int height);

// The windows' font: Arial of points.
inline QFont arial(int points) {
    return QFont(QStringLiteral("Arial"), points);
}

// Brings a window that is already open back to the front.
void bringToFront(QWidget* w);

// Moves a window to the middle of the screen's free area.
void centre(QWidget* w);

// A close request from the desktop to a window that leaves through its own routine: the request is
// ignored and leave runs through guarded(), releasing the window when it may go. A window already
// released lets the request pass.
// Like every close request, it is an action of the person: dropped while a wait holds w's input.
void closeThroughRoutine(QWidget* w, QCloseEvent* event, const std::function<void()>& leave);

// Esc or another way out of w that leaves through its routine, as an action of the person.
void leaveThroughRoutine(QWidget* w, const std::function<void()>& leave);

// A close request that asks first (the main window's exit question): accepted when ask() says so, or
// at once while all windows are being released; refused, asking nothing, during a wait.
void askThroughRoutine(QWidget* w, QCloseEvent* event, const std::function<bool()>& ask);

}  // namespace forms
