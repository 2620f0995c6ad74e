/*
 * Keeps the person's input out while a wait is on. Each BusyWindows notes the windows that exist,
 * joins the list of waits and filters the events of the whole application until it is destroyed.
 * Actions that must not run during a wait queue up here, and the end of the last wait schedules
 * them. The lists are plain globals without a lock, so all this belongs to the GUI thread.
 */
#include "forms/busy.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <algorithm>

#include "forms/guarded.h"

namespace forms {

namespace {

std::vector<BusyWindows*> g_waits;
std::vector<std::function<void()>> g_afterwards;
bool g_endAsked = false;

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
    // Taken before the wait shows anything of its own: a window missing from this list counts as
    // the wait's.
    const QWidgetList windows = QApplication::topLevelWidgets();
    m_before.reserve(static_cast<std::size_t>(windows.size()));
    for (QWidget* w : windows) {
        m_before.emplace_back(w);
    }
    g_waits.push_back(this);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    qApp->installEventFilter(this);
}

BusyWindows::~BusyWindows() {
    qApp->removeEventFilter(this);
    QApplication::restoreOverrideCursor();
    // Found by address, not popped, so waits need not end in the reverse of their order.
    g_waits.erase(std::find(g_waits.begin(), g_waits.end(), this));
    if (g_waits.empty() && !g_afterwards.empty()) {
        // After the caller has left its wait, from the event loop.
        QTimer::singleShot(0, qApp, &BusyWindows::runWhatWaited);
    }
}

void BusyWindows::runWhatWaited() {
    std::vector<std::function<void()>> due;
    // The queue is emptied before anything runs. If an action starts a new wait, whenIdle() puts
    // the remaining ones back in the queue for the end of that wait.
    due.swap(g_afterwards);
    for (auto& action : due) {
        whenIdle(std::move(action));
    }
}

bool BusyWindows::active() {
    return !g_waits.empty();
}

bool BusyWindows::holdsInput() {
    // With no modal window the pointer is null, which no wait owns, so input counts as held.
    return holdsInputOf(QApplication::activeModalWidget());
}

bool BusyWindows::holdsInputOf(const QWidget* window) {
    return !g_waits.empty() && !g_waits.back()->ownsWindow(window);
}

void BusyWindows::whenIdle(std::function<void()> action) {
    if (active()) {
        g_afterwards.push_back(std::move(action));
        return;
    }
    guarded(std::move(action))();
}

void BusyWindows::endWhenIdle(std::function<void()> end) {
    g_endAsked = true;
    whenIdle([end = std::move(end)] {
        // Cleared before end() runs, so a wait begun by the ending itself is not told to give up.
        g_endAsked = false;
        end();
    });
}

bool BusyWindows::endAsked() {
    return g_endAsked;
}

bool BusyWindows::ownsWindow(const QWidget* window) const {
    // A window deleted during the wait leaves a null pointer, never its address, behind.
    return window != nullptr &&
           std::none_of(m_before.begin(), m_before.end(),
                        [window](const QPointer<QWidget>& before) { return before == window; });
}

bool BusyWindows::eventFilter(QObject* watched, QEvent* event) {
    if (!isInput(event->type())) {
        return false;  // painting, timers, hiding and showing
    }
    // In nested waits an event must pass the filter of each one. A box opened by the inner wait is
    // new to both and passes; one opened by the outer wait already existed for the inner and is
    // stopped.
    if (ownsWindow(windowOf(watched))) {
        return false;
    }
    // An ignored close event leaves the window open; returning true keeps the event from its
    // receiver.
    event->ignore();
    return true;
}

}  // namespace forms
