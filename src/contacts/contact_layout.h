#pragma once

#include <QString>
#include <array>
#include <functional>
#include <span>
#include <string_view>

#include "forms/text_box.h"

class QLabel;
class QWidget;

namespace contacts {

// One line entry of the contact windows' grid: a right-aligned caption and, 5 pixels right of it,
// the editor's box or the view's value label, both 22 high.
struct ContactControl {
    std::string_view label;    // caption's name; empty: the box stands 5 pixels under the one before
    std::string_view caption;  // caption text
    int row;                   // top of the caption, in pixels from the top of the client area
    int column;                // caption's column, or its distance from the previous caption's right edge
    bool afterPrevious;        // `column` counts from the previous caption's right edge
    int labelWidth;            // 0: as wide as its text
    int labelHeight;
    std::string_view box;  // editor's box and view's value label
    std::string_view field;
    int boxWidth;
    int maxLength;
    forms::CaseForcing forcing;
    // Where the caption goes when its box would pass the window's right edge (a narrow screen);
    // row 0: nowhere else.
    int wrapRow = 0;
    int wrapColumn = 0;
};

// A view caption that differs from the editor's: a field left at its default keeps the editor's.
struct CaptionOverride {
    std::string_view label;
    std::string_view caption{};  // empty: the editor's
    int column = -1;             // -1: the editor's
    int width = -1;              // -1: the editor's, 0: as wide as its text
    int height = -1;             // -1: the editor's
};

// The "Whatsapp" caption is a ticked check label, 20 high.
inline constexpr std::string_view kWhatsappLabel = "lbwhatsapp";

// The 23 boxes of the contact form in the order of the form.
extern const std::array<ContactControl, 23> kContactGrid;

// Where the view window's captions differ from the editor's.
extern const std::array<CaptionOverride, 4> kViewCaptions;

// Builds the grid in `w`, a window `clientWidth` pixels wide: every caption first (in the order of the
// table), then `afterCaptions`, then the boxes made by `makeBox` (the focus order of an editor).
void buildContactGrid(QWidget* w, int clientWidth, std::span<const CaptionOverride> overrides,
                      const std::function<void()>& afterCaptions,
                      const std::function<QWidget*(const ContactControl&)>& makeBox);

}  // namespace contacts
