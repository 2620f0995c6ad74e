#pragma once

#include "forms/text_box.h"

namespace forms {

// Masked box: every '9' of the mask takes one digit and every other character of the mask stands
// fixed. The box starts blank ("  :  " for "99:99"), types over its places and refuses all but
// digits; what it holds is kept as typed, with no range test.
//
//   auto* hora = new forms::MaskedBox(QStringLiteral("99:99"), window);
//   hora->setValue(QStringLiteral("14:15"));
//   hora->value();    // "14:15"; "1 :  " when one digit is typed; "  :  " when none
//   hora->isEmpty();  // true when no digit is in the box
class MaskedBox : public TextBox {
    Q_OBJECT

  public:
    explicit MaskedBox(const QString& mask, QWidget* parent = nullptr);

    const QString& mask() const { return m_mask; }

    // The mask's width: the typed digits in their places, a blank where none is typed.
    QString value() const;
    // Each digit place takes the character at the same position of `value` when it is a digit.
    void setValue(const QString& value);
    bool isEmpty() const;

  protected:
    // Given the focus by the program or the keyboard with the cursor past the last place, where
    // nothing typed could land (as after setValue), the box selects its text so that digits typed at
    // once replace it. A click puts the caret where it lands and selects nothing, also when the focus
    // comes after it (a click into a window that was not active).
    void focusInEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

  private:
    QString m_mask;
    bool m_clickedBeforeTheFocus = false;
};

}  // namespace forms
