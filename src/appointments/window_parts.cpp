#include "appointments/window_parts.h"

#include <QGuiApplication>
#include <QIcon>
#include <QScreen>
#include <QWidget>

#include "forms/actions.h"

namespace appointments {

void prepareChildWindow(QWidget* w, const QString& name, const QString& title, int width, int height) {
    w->setObjectName(name);
    w->setWindowTitle(title);
    w->setWindowIcon(QIcon(QStringLiteral(":/ICONEAB")));
    // Of the dialog kind, so that the desktop keeps it above the main window, also when that is
    // clicked. Without a function of its own the window would get all of them (the close box among
    // them) from the window manager: minimising is the one it keeps.
    w->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                      Qt::WindowMinimizeButtonHint);
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->setFixedSize(width, height);
}

void addHotKey(QWidget* w, const QKeySequence& key, std::function<void()> action) {
    forms::addShortcut(w, key, std::move(action));
}

void bringToFront(QWidget* w) {
    w->showMinimized();
    w->showNormal();
    w->raise();
    w->activateWindow();
}

void centre(QWidget* w) {
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        w->move(area.center() - QPoint(w->width() / 2, w->height() / 2));
    }
}

}  // namespace appointments
