/*
 * Lets the base list paint itself and then draws the focus mark over it, while both focus events
 * repaint the viewport so that the mark comes and goes with the keyboard.
 */
#include "forms/list_box.h"

#include <QPainter>

#include "forms/focus_marks.h"

namespace forms {

void ListBox::paintEvent(QPaintEvent* event) {
    QListWidget::paintEvent(event);
    if (!hasFocus()) {
        return;
    }
    QPainter p(viewport());
    const QListWidgetItem* item = currentItem();
    if (item != nullptr) {
        // A selected row is painted in the highlight colour, so the mark takes that row's own text
        // colour.
        const QPalette::ColorRole ink = item->isSelected() ? QPalette::HighlightedText : QPalette::Text;
        drawFocusMark(p, visualItemRect(item).adjusted(1, 1, -1, -1), palette().color(ink));
    } else {
        drawFocusMark(p, viewport()->rect().adjusted(1, 1, -1, -1), palette().color(QPalette::Text));
    }
}

void ListBox::focusInEvent(QFocusEvent* event) {
    QListWidget::focusInEvent(event);
    viewport()->update();
}

void ListBox::focusOutEvent(QFocusEvent* event) {
    QListWidget::focusOutEvent(event);
    viewport()->update();
}

}  // namespace forms
