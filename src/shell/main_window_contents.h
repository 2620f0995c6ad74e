#pragma once

#include <QString>

class QMainWindow;

namespace shell {

// The main window's contents in their order: status bar, menu, tool bar, frame, contacts browse,
// notice labels, animation.
void buildMainWindowContents(QMainWindow& window);

// The contacts browse on the current record of "agenda", with the focus, refreshed.
void selectContactsBrowse(QMainWindow& window);

// Sets the text of a status-bar item (1 = the first); nothing when there is no status bar.
void setStatusItem(QMainWindow& window, int item, const QString& text);

}  // namespace shell
