/*
 * Connects keys, menu items, clicks and timers to the actions of the windows. What the person
 * starts is wrapped with the widget it belongs to; timer work is wrapped by guarded() alone, so a
 * wait does not hold it back.
 */
#include "forms/actions.h"

#include <QAbstractButton>
#include <QAction>
#include <QMenu>
#include <QShortcut>
#include <QTimer>

#include "forms/guarded.h"

namespace forms {

QShortcut* addShortcut(QWidget* window, const QKeySequence& key, std::function<void()> action) {
    auto* shortcut = new QShortcut(key, window);
    shortcut->setContext(Qt::WindowShortcut);
    // With window as the receiver, Qt drops the connection when the window is destroyed, and the
    // action cannot run after it.
    QObject::connect(shortcut, &QShortcut::activated, window, userAction(window, std::move(action)));
    return shortcut;
}

QAction* addMenuItem(QMenu* menu, const QString& text, std::function<void()> action) {
    QAction* item = menu->addAction(text);
    QObject::connect(item, &QAction::triggered, menu, userAction(menu, std::move(action)));
    return item;
}

void onClick(QAbstractButton* button, std::function<void()> action) {
    QObject::connect(button, &QAbstractButton::clicked, button, userAction(button, std::move(action)));
}

void onTimeout(QTimer* timer, std::function<void()> action) {
    QObject::connect(timer, &QTimer::timeout, timer, guarded(std::move(action)));
}

void runLater(int msecs, const QObject* context, std::function<void()> action) {
    QTimer::singleShot(msecs, context, guarded(std::move(action)));
}

}  // namespace forms
