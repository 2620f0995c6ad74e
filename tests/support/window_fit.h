#pragma once

// What a person would see as a fault in a window's layout.
#include <QString>
#include <QStringList>

class QWidget;

namespace testing_support {

// Every named control of window (the form library names them all) that a person could see, or that
// waits hidden to be shown in place, and does not lie wholly inside the window's client area; and
// every label whose text is cut at the top or bottom because the label is lower than its font's
// line (or, when it wraps, than its lines). One line per fault, naming the control and its place.
QStringList layoutFaults(const QWidget* window);

// True when the control with the keyboard looks other than it would without it, on the screen: a
// person sees where the keyboard is. The focus is taken away for a moment, with the control's focus
// events held back so that no leaving routine runs, and given back.
bool focusMarkShown(QWidget* control);

}  // namespace testing_support
