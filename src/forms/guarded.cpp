/*
 * Wraps actions so that exceptions end in one error handler, and tracks which user actions are
 * running. userAction() builds on guarded(): it finds the origin's window, drops the action if a
 * wait holds that window's input, and otherwise records it for the length of the call. The handler
 * and the stack of running actions are shared by the whole program.
 */
#include "forms/guarded.h"

#include <QApplication>
#include <QWindow>
#include <cstdio>
#include <utility>

#include "forms/busy.h"
#include "forms/release_all.h"

namespace forms {

namespace {

ErrorHandler g_handler;
// Used as a stack: an action started inside another, for instance from a nested event loop, sits
// at the back until it ends.
std::vector<RunningAction> g_running;

// The window that stands for w: a pop-up (a menu) stands for the window that opened it.
QWidget* standingWindow(QWidget* w) {
    QWidget* window = w->window();
    while (window->windowType() == Qt::Popup && window->parentWidget() != nullptr) {
        window = window->parentWidget()->window();
    }
    return window;
}

// Marks an action of the person as running for its lifetime.
class ActionRun {
  public:
    explicit ActionRun(QWidget* window) {
        RunningAction run;
        // Lists the window, then its owners outwards: a dialog opened from a main window gives
        // dialog, main window.
        for (QWidget* w = window; w != nullptr;
             w = w->parentWidget() ? standingWindow(w->parentWidget()) : nullptr) {
            run.windows.emplace_back(w);
        }
        run.modalAtStart = QApplication::activeModalWidget();
        g_running.push_back(std::move(run));
    }
    ~ActionRun() { g_running.pop_back(); }
    ActionRun(const ActionRun&) = delete;
    ActionRun& operator=(const ActionRun&) = delete;
};

}  // namespace

QWidget* windowOf(const QObject* object) {
    for (const QObject* o = object; o != nullptr; o = o->parent()) {
        if (o->isWidgetType()) {
            return standingWindow(const_cast<QWidget*>(static_cast<const QWidget*>(o)));
        }
    }
    // A native window object has no widget among its parents, so it is matched to the top-level
    // widget that owns the handle.
    if (object != nullptr && object->isWindowType()) {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->windowHandle() == object) {
                return w;
            }
        }
    }
    return nullptr;
}

const RunningAction* runningAction() {
    // The pointer refers into the vector, so it must not be kept once another action starts or
    // this one ends.
    return g_running.empty() ? nullptr : &g_running.back();
}

QString describeError(std::exception_ptr error) {
    try {
        std::rethrow_exception(std::move(error));
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Erro desconhecido");
    }
}

const char* WaitGivenUp::what() const noexcept {
    return "wait given up for the end of the program";
}

void reportError(std::exception_ptr error) {
    try {
        // Rethrown without moving, because the same pointer is needed again for the description.
        std::rethrow_exception(error);
    } catch (const WaitGivenUp&) {
        return;
    } catch (...) {
    }
    const QString text = describeError(std::move(error));
    if (g_handler) {
        // A copy: the handler may end a scope that replaces it.
        const ErrorHandler handler = g_handler;
        handler(text);
        return;
    }
    std::fprintf(stderr, "korvine: %s\n", text.toLocal8Bit().constData());
    endProgram(1);
}

std::function<void()> guarded(std::function<void()> action) {
    if (!action) {
        return {};
    }
    return [action = std::move(action)] {
        try {
            action();
        } catch (...) {
            reportError(std::current_exception());
        }
    };
}

std::function<void()> userAction(const QObject* origin, std::function<void()> action) {
    if (!action) {
        return {};
    }
    // The action is guarded inside the run, so its error is reported while it still counts as
    // running. If the origin is gone by then, the window is null and the recorded list is empty.
    return [origin = QPointer<const QObject>(origin), action = guarded(std::move(action))] {
        QWidget* window = windowOf(origin);
        if (BusyWindows::holdsInputOf(window)) {
            return;
        }
        const ActionRun run(window);
        action();
    };
}

ScopedErrorHandler::ScopedErrorHandler(ErrorHandler handler)
    : m_previous(std::exchange(g_handler, std::move(handler))) {}

ScopedErrorHandler::~ScopedErrorHandler() {
    // Puts back the handler found at construction, so these scopes must end in reverse order of
    // their creation.
    g_handler = std::move(m_previous);
}

}  // namespace forms
