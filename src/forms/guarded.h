#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <exception>
#include <functional>
#include <vector>

namespace forms {

// What becomes of an exception that leaves an action: the program's error handler (the error log,
// the box, the end of the program). Installed by the program; the form library only calls it.
using ErrorHandler = std::function<void(const QString& error)>;

// Unwinds an action whose wait was given up for the end of the program asked from outside: it is no
// error, and the end runs once the waits are over.
class WaitGivenUp : public std::exception {
  public:
    const char* what() const noexcept override;
};

// The action wrapped so that no exception leaves it: a StoreError or any other is handed to the error
// handler. Every action the form library registers (buttons, shortcuts, menu items, text-box and
// browse actions, timers) runs through it, so none unwinds through the event dispatch.
std::function<void()> guarded(std::function<void()> action);

// An action the person starts in origin's window (a key, a click, a menu item, a close request):
// guarded, and dropped while a wait holds that window's input out (BusyWindows), so that nothing
// starts inside another action's wait. While it runs, dialogs it opens belong to that window.
std::function<void()> userAction(const QObject* origin, std::function<void()> action);

// The window an object belongs to: a widget's window, a menu's owner's window, an action's or
// shortcut's owner's window, or the widget a window-system window stands for; nullptr for none.
QWidget* windowOf(const QObject* object);

// The action of the person that is running now (the innermost): the window it was started in, then
// the windows that one belongs to, and the modal window that was on top when it started.
struct RunningAction {
    std::vector<QPointer<QWidget>> windows;
    QPointer<QWidget> modalAtStart;
};
const RunningAction* runningAction();  // nullptr outside any action of the person

// Hands the exception to the error handler (a WaitGivenUp goes quietly); without one it is written to the
// standard error and the program ends with code 1 (endProgram).
void reportError(std::exception_ptr error);

// The text shown for an exception: its what(), or "Erro desconhecido".
QString describeError(std::exception_ptr error);

// Installs handler for its lifetime; the previous one comes back when it goes.
class ScopedErrorHandler {
  public:
    explicit ScopedErrorHandler(ErrorHandler handler);
    ~ScopedErrorHandler();
    ScopedErrorHandler(const ScopedErrorHandler&) = delete;
    ScopedErrorHandler& operator=(const ScopedErrorHandler&) = delete;

  private:
    ErrorHandler m_previous;
};

}  // namespace forms
