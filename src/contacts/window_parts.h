#pragma once

#include <QFont>
#include <QKeySequence>
#include <QString>
#include <functional>
#include <initializer_list>

#include "forms/tool_bar.h"
#include "forms/tool_buttons.h"
#include "forms/window_setup.h"

class QDialog;
class QLabel;
class QWidget;

namespace contacts {

// The contact windows' tool-bar look: buttons 150 x 35 with small bitmaps and Arial 8 captions.
inline void styleToolBar(forms::ToolBar* bar) {
    forms::sizeToolButtons(bar, QSize(150, 35), 8);
}

// A modal window of fixed size with the program's icon, a title bar, a system menu and a close
// button.
void prepareWindow(QDialog* w, const QString& name, const QString& title, int width, int height);

// A right-aligned Arial 10 caption; a width of 0 or less sizes it to its text.
QLabel* addCaption(QWidget* parent, const char* name, const QString& caption, int col, int row, int width,
                   int height = 24);

// The "Whatsapp" caption of the contact windows: a ticked box, never focused, at the left edge.
QWidget* addWhatsappMark(QWidget* w, int y);

// Runs `action` on each of `keys` pressed in `w`.
void addShortcuts(QWidget* w, std::initializer_list<QKeySequence> keys, std::function<void()> action);

using forms::bringToFront;
using forms::centre;

// Shows a window centred until it closes, then releases it if it still exists.
void runWindow(QDialog* w);

}  // namespace contacts
