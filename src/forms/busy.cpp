#include "forms/busy.h"

#include <QApplication>
#include <QEvent>

namespace forms {

namespace {

int g_busy = 0;

bool isInput(QEvent::Type type) {
    switch (type) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::NonClientAreaMouseButtonPress:
        case QEvent::NonClientAreaMouseButtonRelease:
        case QEvent::NonClientAreaMouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::InputMethod:
        case QEvent::Drop:
        case QEvent::Close:
            return true;
        default:
            return false;
    }
}

}  // namespace

BusyWindows::BusyWindows() {
    ++g_busy;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    qApp->installEventFilter(this);
}

BusyWindows::~BusyWindows() {
    qApp->removeEventFilter(this);
    QApplication::restoreOverrideCursor();
    --g_busy;
}

bool BusyWindows::active() {
    return g_busy > 0;
}

bool BusyWindows::eventFilter(QObject* watched, QEvent* event) {
    if (watched->isWidgetType() && isInput(event->type())) {
        event->ignore();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace forms
