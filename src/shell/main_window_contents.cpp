#include "shell/main_window_contents.h"

#include <QMainWindow>

namespace shell {

void buildMainWindowContents(QMainWindow& window) {
    Q_UNUSED(window);
}

void selectContactsBrowse(QMainWindow& window) {
    Q_UNUSED(window);
}

void setStatusItem(QMainWindow& window, int item, const QString& text) {
    Q_UNUSED(window);
    Q_UNUSED(item);
    Q_UNUSED(text);
}

}  // namespace shell
