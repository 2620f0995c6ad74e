#pragma once

#include <QSize>
#include <functional>
#include <vector>

namespace forms {

class ToolBar;
class ToolButton;

// One button of a tool bar written as a table: its name, its caption (UTF-8; the letter after '&' is
// its key), its bitmap (the resource ":/<bitmap>"), its action, and whether a separator follows it.
struct ToolButtonDef {
    const char* name;
    const char* caption;
    const char* bitmap;
    std::function<void()> action;
    bool separatorAfter = false;
};

// Adds the buttons of defs to bar in their order, each of a fixed size when size is valid; gives them.
std::vector<ToolButton*> addToolButtons(ToolBar* bar, const std::vector<ToolButtonDef>& defs,
                                        QSize size = {});

// Every button of bar of a fixed size, with 16 x 16 bitmaps and Arial captions of points; the bar as
// high as its buttons and its border.
void sizeToolButtons(ToolBar* bar, QSize size, int points);

}  // namespace forms
