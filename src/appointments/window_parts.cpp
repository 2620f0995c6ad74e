#include "appointments/window_parts.h"

#include <QWidget>

#include "forms/actions.h"

namespace appointments {

void prepareChildWindow(QWidget* w, const QString& name, const QString& title, int width, int height) {
    // Of the dialog kind, so that the desktop keeps it above the main window, also when that is
    // clicked; a title bar and no caption buttons, as the messages windows.
    forms::prepareWindow(w, name, title, width, height,
                         Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    w->setAttribute(Qt::WA_DeleteOnClose, false);
}

void addHotKey(QWidget* w, const QKeySequence& key, std::function<void()> action) {
    forms::addShortcut(w, key, std::move(action));
}

}  // namespace appointments
