#pragma once

#include <QPushButton>
#include <QString>

class QPainter;

namespace forms {

// A button as the desktop's are: when it has the focus, it shows a dotted rectangle inside its edge
// (in every style, the window's default button too), and Enter (keypad Enter too) presses it as well
// as Space, whatever window it lies in; a held key presses it once. It is the window's default
// button only when made so, and Enter on another button presses that one.
class PushButton : public QPushButton {
    Q_OBJECT

  public:
    explicit PushButton(const QString& caption, QWidget* parent = nullptr);

  protected:
    void paintEvent(QPaintEvent* event) override;
    // The dotted rectangle inside the edge, when the button has the focus.
    void paintFocusMark(QPainter& painter) const;
    void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace forms
