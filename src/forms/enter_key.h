#pragma once

#include <functional>

class QKeyEvent;
class QWidget;

namespace forms {

// The Enter rule of every input control (text, date and masked boxes, drop-down lists): Enter runs
// the control's own Enter action when it has one, then moves the focus to the next control in
// creation order, unless the action put the focus elsewhere or removed the control.
//
//   void MyBox::keyPressEvent(QKeyEvent* e) {
//       if (!handleEnterKey(this, e, m_enterAction)) QLineEdit::keyPressEvent(e);
//   }
//
// True when the key was a plain Enter and the rule took it.
bool handleEnterKey(QWidget* control, QKeyEvent* event, const std::function<void()>& action);

}  // namespace forms
