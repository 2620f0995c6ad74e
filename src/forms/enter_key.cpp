#include "forms/enter_key.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

#include "forms/text_box.h"

namespace forms {
namespace {

// The next control in the window's tab order (creation order unless changed) that takes the focus.
void focusNextControl(QWidget* control) {
    QWidget* const window = control->window();
    for (QWidget* w = control->nextInFocusChain(); w && w != control; w = w->nextInFocusChain()) {
        if (w->window() == window && w->isVisibleTo(window) && w->isEnabled() && !w->focusProxy() &&
            (w->focusPolicy() & Qt::TabFocus)) {
            w->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

}  // namespace

bool handleEnterKey(QWidget* control, QKeyEvent* event, const std::function<void()>& action) {
    const auto mods = event->modifiers() & ~Qt::KeypadModifier;
    if ((event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) || mods != Qt::NoModifier ||
        (!action && !enterMovesFocus())) {
        return false;
    }
    event->accept();
    QPointer<QWidget> self(control);
    if (action) {
        const std::function<void()> run = action;  // the action may delete the control that holds it
        run();
    }
    if (!self || !enterMovesFocus() || QApplication::focusWidget() != control || !control->isVisible()) {
        return true;  // gone, or the action put the focus elsewhere
    }
    focusNextControl(control);
    return true;
}

}  // namespace forms
