/*
 * Builds a bar's buttons from a table and restyles the buttons a bar already has, both through the
 * bar's public interface.
 */
#include "forms/tool_buttons.h"

#include <QFont>
#include <QIcon>
#include <QString>

#include "forms/tool_bar.h"

namespace forms {

std::vector<ToolButton*> addToolButtons(ToolBar* bar, const std::vector<ToolButtonDef>& defs, QSize size) {
    std::vector<ToolButton*> added;
    for (const ToolButtonDef& def : defs) {
        // Strings and action are copied into the button, so the table may be a temporary.
        ToolButton* b = bar->addButton(QString::fromLatin1(def.name), QString::fromUtf8(def.caption),
                                       QIcon(QStringLiteral(":/") + QString::fromLatin1(def.bitmap)),
                                       def.action, def.separatorAfter);
        // A default QSize is (-1, -1) and not valid, which leaves the size set by the button's
        // constructor.
        if (size.isValid()) {
            b->setFixedSize(size);
        }
        added.push_back(b);
    }
    return added;
}

void sizeToolButtons(ToolBar* bar, QSize size, int points) {
    for (ToolButton* button : bar->buttons()) {
        button->setFixedSize(size);
        button->setIconSize(QSize(16, 16));
        button->setFont(QFont(QStringLiteral("Arial"), points));
    }
    // Same sum as in ToolBar's constructor, where the 1 is the layout margin: with a frame of 1,
    // buttons 24 high give a bar of 28.
    bar->setFixedHeight(size.height() + 2 * (bar->frameWidth() + 1));
}

}  // namespace forms
