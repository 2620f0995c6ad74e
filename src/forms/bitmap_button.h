#pragma once

#include <QIcon>
#include <QPushButton>
#include <QString>

namespace forms {

// Owner-drawn button: its bitmap, with the caption beside it when the button is wide enough for
// both (a small square button shows the bitmap alone; the caption stays its text and its name for
// the reader). Never the default button of its window; when it has the focus it shows a dotted
// focus rectangle inside its edge, and Enter (keypad Enter too) presses it as well as Space.
class BitmapButton : public QPushButton {
    Q_OBJECT

  public:
    BitmapButton(const QString& caption, const QIcon& bitmap, QWidget* parent = nullptr);

    // True when the caption is drawn beside the bitmap.
    bool captionShown() const;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    QSize bitmapSize() const;
};

}  // namespace forms
