#pragma once

#include <QKeySequence>
#include <QString>
#include <functional>

#include "forms/window_setup.h"

class QWidget;

namespace appointments {

// A child window of the main window: a dialog kept above it, not resizable, a title bar without
// system menu (hence no close box; only the minimise button), the program's icon.
void prepareChildWindow(QWidget* w, const QString& name, const QString& title, int width, int height);

// Runs `action` on `key` pressed anywhere in `w`.
void addHotKey(QWidget* w, const QKeySequence& key, std::function<void()> action);

using forms::arial;
using forms::bringToFront;
using forms::centre;

}  // namespace appointments
