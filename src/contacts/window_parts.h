#pragma once

#include <QFont>

#include "forms/tool_bar.h"

namespace contacts {

// The contact windows' tool-bar look: buttons 150 x 35 with small bitmaps and Arial 8 captions.
inline void styleToolBar(forms::ToolBar* bar) {
    for (forms::ToolButton* button : bar->buttons()) {
        button->setFixedSize(150, 35);
        button->setIconSize(QSize(16, 16));
        button->setFont(QFont(QStringLiteral("Arial"), 8));
    }
    bar->setFixedHeight(35 + 2 * (bar->frameWidth() + 1));
}

}  // namespace contacts
