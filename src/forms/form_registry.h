#pragma once

#include <QString>
#include <QWidget>
#include <functional>

namespace forms {

// Named forms: every window and control carries its name as objectName; names match without
// regard to case. A window that is being released is no longer found.
QWidget* findWindow(const QString& window);
QWidget* findControl(const QString& window, const QString& control);
bool windowExists(const QString& window);
bool controlExists(const QString& window, const QString& control);

template <class T>
T* control(const QString& window, const QString& name) {
    return qobject_cast<T*>(findControl(window, name));
}

// The program's main window: released last by releaseAllWindows().
void setMainWindow(QWidget* window);
QWidget* mainWindow();

// The handler that releaseAllWindows() runs for window before freeing it.
void setReleaseHandler(QWidget* window, std::function<void()> handler);
std::function<void()> releaseHandler(const QWidget* window);  // empty when it has none

// Marks window as released: it is hidden, no longer found by name, and deleted later (never under
// the feet of the handler that released it). When it was the active window, the window it belongs to
// (its parent's), if shown, is made active with the keyboard on its focus widget.
void releaseWindow(QWidget* window);
bool isReleased(const QWidget* window);

// A shown window that is not released is raised and made active again, with the keyboard on its
// focus widget, else on fallback, else on its first control that takes the keyboard (a focus widget
// or fallback that is hidden or disabled is passed over).
void giveKeyboardBack(QWidget* window, QWidget* fallback = nullptr);

}  // namespace forms
