/*
 * Shuts the program down in order: the windows are listed, each one's handler runs before it is
 * freed, then the tables are closed and the process ends. The flag raised at the start makes a
 * nested call return at once.
 */
#include "forms/release_all.h"

#include <QApplication>
#include <QPointer>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

#include "forms/form_registry.h"
#include "store/workspace.h"

namespace forms {

namespace {

EndProgramHook g_endHook;
bool g_releasing = false;

}  // namespace

ScopedEndProgramHook::ScopedEndProgramHook(EndProgramHook hook)
    : m_previous(std::exchange(g_endHook, std::move(hook))) {
    // Lowered here and in the destructor, because a release that ended in a hook leaves the flag
    // raised.
    g_releasing = false;
}

ScopedEndProgramHook::~ScopedEndProgramHook() {
    g_endHook = std::move(m_previous);
    g_releasing = false;
}

void endProgram(int code) {
    if (g_endHook) {
        g_endHook(code);
        return;
    }
    std::fflush(nullptr);
    std::_Exit(code);
}

bool releasingAllWindows() {
    return g_releasing;
}

void releaseAllWindows() {
    if (g_releasing) {
        return;
    }
    g_releasing = true;
    QWidget* main = mainWindow();
    // A handler may destroy other windows of this list; their QPointers then turn null and are
    // skipped.
    std::vector<QPointer<QWidget>> order;
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget* w : windows) {
        if (w != main && w->isWindow() && !isReleased(w) && (w->isVisible() || releaseHandler(w))) {
            order.emplace_back(w);
        }
    }
    if (main != nullptr && !isReleased(main)) {
        order.emplace_back(main);
    }
    for (const QPointer<QWidget>& w : order) {
        if (w.isNull() || isReleased(w)) {
            continue;
        }
        if (const auto handler = releaseHandler(w)) {
            handler();
        }
        if (!w.isNull()) {
            releaseWindow(w);
        }
    }
    store::workspace().closeAll();
    endProgram(0);
}

}  // namespace forms
