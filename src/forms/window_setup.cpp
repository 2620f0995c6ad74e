/*
 * Sets up, places and closes windows. A close request takes one of two paths: closeThroughRoutine
 * refuses it and leaves the going to the routine, while askThroughRoutine answers it with the
 * routine's result. Both let a released window close without running the routine, and both run the
 * routine through userAction.
 */
#include "forms/window_setup.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QIcon>
#include <QScreen>
#include <QWidget>

#include "forms/form_registry.h"
#include "forms/guarded.h"
#include "forms/release_all.h"

namespace forms {

void prepareWindow(QWidget* w, const QString& name, const QString& title, int width, int height,
                   Qt::WindowFlags flags, const QString& icon) {
    w->setObjectName(name);
    w->setWindowTitle(title);
    w->setWindowIcon(QIcon(icon));
    // Changing the flags hides a visible window, so this belongs before the first show.
    w->setWindowFlags(flags);
    w->setFixedSize(width, height);
}

void prepareChildWindow(QWidget* w, const QString& name, const QString& title, int width, int height) {
    prepareWindow(w, name, title, width, height, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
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
        // In a free area of 1920 x 1040 at the origin the centre is (959, 519), so a 400 x 300
        // window goes to (759, 369).
        w->move(area.center() - QPoint(w->width() / 2, w->height() / 2));
    }
}

void closeThroughRoutine(QWidget* w, QCloseEvent* event, const std::function<void()>& leave) {
    if (isReleased(w)) {
        event->accept();
        return;
    }
    // Refused before leave runs, so the answer does not depend on how the routine ends.
    event->ignore();
    leaveThroughRoutine(w, leave);
}

void leaveThroughRoutine(QWidget* w, const std::function<void()>& leave) {
    if (leave) {
        userAction(w, leave)();
    }
}

void askThroughRoutine(QWidget* w, QCloseEvent* event, const std::function<bool()>& ask) {
    if (releasingAllWindows() || isReleased(w)) {
        event->accept();
        return;
    }
    // Starts as false, so the window stays open when ask does not get to run. The lambda refers to
    // locals and therefore has to run within this call.
    bool leaves = false;
    userAction(w, [&leaves, &ask] { leaves = ask(); })();
    event->setAccepted(leaves);
}

}  // namespace forms
