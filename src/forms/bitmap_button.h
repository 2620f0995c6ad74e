#pragma once

#include <QIcon>
#include <QString>

#include "forms/push_button.h"

namespace forms {

// Owner-drawn button: its bitmap, with the caption beside it when the button is wide enough for
// both (a small square button shows the bitmap alone; the caption stays its text and its name for
// the reader). Pressed by Enter and Space as every PushButton; when it has the focus it shows a
// dotted focus rectangle inside its edge.
class BitmapButton : public PushButton {
    Q_OBJECT

  public:
    BitmapButton(const QString& caption, const QIcon& bitmap, QWidget* parent = nullptr);

    // True when the caption is drawn beside the bitmap.
    bool captionShown() const;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QSize bitmapSize() const;
};

}  // namespace forms
