/*
 * Looks windows and controls up by name in Qt's own widget lists and takes windows out of use in
 * two stages. Release state and the release handler live on the window itself, as a dynamic
 * property and a child object, so they go when it is destroyed. Releasing marks and hides a window
 * at once but leaves deletion to the event loop; lookups skip it in between.
 */
#include "forms/form_registry.h"

#include <QApplication>
#include <QPointer>
#include <QVariant>

namespace forms {

namespace {

const char* const kReleased = "korvine_released";

// Becomes null by itself when the window is destroyed, so mainWindow() never returns a dangling
// pointer.
QPointer<QWidget> g_mainWindow;

}  // namespace

QWidget* findWindow(const QString& window) {
    if (window.isEmpty()) {
        return nullptr;
    }
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget* w : windows) {
        // A released window stays in Qt's list until its deferred deletion, so without this test
        // it could hide a new window of the same name.
        if (w->isWindow() && !isReleased(w) && w->objectName().compare(window, Qt::CaseInsensitive) == 0) {
            return w;
        }
    }
    return nullptr;
}

QWidget* findControl(const QString& window, const QString& control) {
    QWidget* w = findWindow(window);
    if (w == nullptr || control.isEmpty()) {
        return nullptr;
    }
    // The search is recursive, so controls nested in panels are found; with duplicate names the
    // first match wins.
    const QList<QWidget*> children = w->findChildren<QWidget*>();
    for (QWidget* c : children) {
        if (c->objectName().compare(control, Qt::CaseInsensitive) == 0) {
            return c;
        }
    }
    return nullptr;
}

bool windowExists(const QString& window) {
    return findWindow(window) != nullptr;
}

bool controlExists(const QString& window, const QString& control) {
    return findControl(window, control) != nullptr;
}

void setMainWindow(QWidget* window) {
    g_mainWindow = window;
}

QWidget* mainWindow() {
    return g_mainWindow.data();
}

namespace {

struct ReleaseHandler : QObject {
    std::function<void()> run;
};

}  // namespace

void setReleaseHandler(QWidget* window, std::function<void()> handler) {
    auto* holder =
        window->findChild<QObject*>(QStringLiteral("korvine_release_handler"), Qt::FindDirectChildrenOnly);
    // Removing the former holder first keeps one handler per window; deleting null does nothing.
    delete holder;
    auto* h = new ReleaseHandler;
    h->setObjectName(QStringLiteral("korvine_release_handler"));
    h->run = std::move(handler);
    h->setParent(window);
}

std::function<void()> releaseHandler(const QWidget* window) {
    const auto handlers =
        window->findChildren<QObject*>(QStringLiteral("korvine_release_handler"), Qt::FindDirectChildrenOnly);
    for (QObject* o : handlers) {
        if (auto* h = dynamic_cast<ReleaseHandler*>(o)) {
            // Returns a copy, which stays callable even if the window or its holder is deleted
            // while it runs.
            return h->run;
        }
    }
    return {};
}

void releaseWindow(QWidget* window) {
    if (window == nullptr || isReleased(window)) {
        return;
    }
    // When the person was in it, the window it belongs to takes the keyboard back: some desktops
    // leave no window active when the active one goes.
    const bool hadKeyboard = window->isActiveWindow();
    // Marked before hiding, so code that runs during the hide no longer finds the window and a
    // second release returns early.
    window->setProperty(kReleased, true);
    window->hide();
    if (hadKeyboard && window->parentWidget() != nullptr) {
        giveKeyboardBack(window->parentWidget()->window());
    }
    window->deleteLater();
}

void giveKeyboardBack(QWidget* window, QWidget* fallback) {
    if (window == nullptr || !window->isVisible() || isReleased(window)) {
        return;
    }
    window->raise();
    window->activateWindow();
    // The window() test rejects widgets that belong to another window, such as a child dialog.
    const auto usable = [window](const QWidget* w) {
        return w != nullptr && w->window() == window && w->isVisible() && w->isEnabled();
    };
    QWidget* focus = window->focusWidget();
    if (!usable(focus)) {
        focus = usable(fallback) ? fallback : nullptr;
    }
    if (focus == nullptr) {
        // Never nowhere: the window's first control that takes the keyboard.
        for (QWidget* w = window->nextInFocusChain(); w != nullptr && w != window;
             w = w->nextInFocusChain()) {
            if (usable(w) && (w->focusPolicy() & Qt::TabFocus) != 0) {
                focus = w;
                break;
            }
        }
    }
    if (focus != nullptr) {
        focus->setFocus(Qt::ActiveWindowFocusReason);
    }
}

bool isReleased(const QWidget* window) {
    return window->property(kReleased).toBool();
}

}  // namespace forms
