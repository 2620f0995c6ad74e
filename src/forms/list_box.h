#pragma once

#include <QListWidget>

namespace forms {

// A list of texts that shows where the keyboard is in every style: with the focus, a dotted
// rectangle around its current row (inside its edge when it has none).
class ListBox : public QListWidget {
    Q_OBJECT

  public:
    using QListWidget::QListWidget;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
};

}  // namespace forms
