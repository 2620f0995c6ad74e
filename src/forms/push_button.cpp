/*
 * Paints a focus mark over the styled button and handles Enter itself, so that a press does not
 * depend on the window around it.
 */
#include "forms/push_button.h"

#include <QKeyEvent>
#include <QPainter>

#include "forms/focus_marks.h"

namespace forms {

namespace {

constexpr int kFocusInset = 3;

}  // namespace

PushButton::PushButton(const QString& caption, QWidget* parent) : QPushButton(caption, parent) {
    // In a dialog a QPushButton is auto-default at first and would become the default button on
    // getting the focus.
    setAutoDefault(false);
    setDefault(false);
}

void PushButton::paintEvent(QPaintEvent* event) {
    QPushButton::paintEvent(event);
    QPainter p(this);
    paintFocusMark(p);
}

void PushButton::paintFocusMark(QPainter& painter) const {
    if (hasFocus()) {
        drawFocusMark(painter, rect().adjusted(kFocusInset, kFocusInset, -kFocusInset, -kFocusInset),
                      palette().color(QPalette::ButtonText));
    }
}

void PushButton::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (!enter || (event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) {
        QPushButton::keyPressEvent(event);
        return;
    }
    // Accepted even when nothing is pressed, so a repeated Enter does not travel on to the
    // dialog's default button.
    event->accept();
    // A held key presses once: the Enter that brought the focus here may still be repeating.
    if (!event->isAutoRepeat() && isEnabled()) {
        click();
    }
}

}  // namespace forms
