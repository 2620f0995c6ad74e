#include "forms/busy.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWindow>
#include <algorithm>

#include "forms/guarded.h"

namespace forms {

namespace {

std::vector<BusyWindows*> g_waits;
std::vector<std::function<void()>> g_afterwards;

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

// The window an event's receiver belongs to: a widget's window, a shortcut's or action's owner's
// window, or the widget a window-system window stands for.
QWidget* windowOf(QObject* receiver) {
    for (QObject* o = receiver; o != nullptr; o = o->parent()) {
        if (o->isWidgetType()) {
            return static_cast<QWidget*>(o)->window();
        }
    }
    if (receiver != nullptr && receiver->isWindowType()) {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->windowHandle() == receiver) {
                return w;
            }
        }
    }
    return nullptr;
}

}  // namespace

BusyWindows::BusyWindows() {
    g_waits.push_back(this);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    qApp->installEventFilter(this);
}

BusyWindows::~BusyWindows() {
    qApp->removeEventFilter(this);
    QApplication::restoreOverrideCursor();
    g_waits.erase(std::find(g_waits.begin(), g_waits.end(), this));
    if (g_waits.empty() && !g_afterwards.empty()) {
        // After the caller has left its wait, from the event loop.
        QTimer::singleShot(0, qApp, [] {
            std::vector<std::function<void()>> due;
            due.swap(g_afterwards);
            for (auto& action : due) {
                whenIdle(std::move(action));
            }
        });
    }
}

bool BusyWindows::active() {
    return !g_waits.empty();
}

bool BusyWindows::holdsInput() {
    if (g_waits.empty()) {
        return false;
    }
    const QWidget* modal = QApplication::activeModalWidget();
    return modal == nullptr || !g_waits.back()->opensDuringTheWait(modal);
}

void BusyWindows::whenIdle(std::function<void()> action) {
    if (active()) {
        g_afterwards.push_back(std::move(action));
        return;
    }
    guarded(std::move(action))();
}

bool BusyWindows::opensDuringTheWait(const QWidget* window) const {
    return std::any_of(m_ownWindows.begin(), m_ownWindows.end(),
                       [window](const QPointer<QWidget>& own) { return own == window; });
}

bool BusyWindows::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type == QEvent::Show && watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow()) {
        m_ownWindows.emplace_back(static_cast<QWidget*>(watched));
        return false;
    }
    if (!isInput(type)) {
        return false;  // painting, timers, hiding and showing
    }
    const QWidget* window = windowOf(watched);
    if (window != nullptr && opensDuringTheWait(window)) {
        return false;
    }
    event->ignore();
    return true;
}

}  // namespace forms
