#pragma once

#include <QKeySequence>
#include <QString>
#include <functional>

class QAbstractButton;
class QAction;
class QMenu;
class QObject;
class QShortcut;
class QTimer;
class QWidget;

namespace forms {

// Where windows attach their actions. Each action runs through guarded(), so an exception it throws
// goes to the program's error handler instead of through the event dispatch; those the person starts
// run through userAction(), so none starts while a wait holds the input out.

// A key of window (any child may have the focus) that runs action.
QShortcut* addShortcut(QWidget* window, const QKeySequence& key, std::function<void()> action);

// A menu item with text (an '&' marks its key) that runs action.
QAction* addMenuItem(QMenu* menu, const QString& text, std::function<void()> action);

// A click of button runs action.
void onClick(QAbstractButton* button, std::function<void()> action);

// Every timeout of timer runs action.
void onTimeout(QTimer* timer, std::function<void()> action);

// Runs action once after msecs, unless context is gone by then.
void runLater(int msecs, const QObject* context, std::function<void()> action);

}  // namespace forms
