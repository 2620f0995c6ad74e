#pragma once

class QColor;
class QPainter;
class QRect;

namespace forms {

// Every window shows where the keyboard is from the moment it opens: the styles draw their focus
// marks (the outline of a button or check box) without waiting for a first Tab, as Qt's do
// otherwise. Installed once for the whole program; further calls do nothing.
void showFocusMarks();

// The focus mark the form library's own controls draw, in every style: a dotted rectangle along
// the inside of rect, in colour.
void drawFocusMark(QPainter& painter, const QRect& rect, const QColor& colour);

}  // namespace forms
