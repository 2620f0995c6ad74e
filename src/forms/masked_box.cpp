/*
 * Translates the '9' mask to QLineEdit's notation and reads and writes the text position by
 * position against the original mask. setValue() fills the mask's places, value() gives them back
 * at full width, and isEmpty() looks for a digit in what value() returns.
 */
#include "forms/masked_box.h"

#include <QFocusEvent>
#include <utility>

namespace forms {
namespace {

constexpr QChar kDigitPlace = u'9';
constexpr QChar kBlank = u' ';

// The mask in QLineEdit's notation: a digit place is an optional digit ('0'), the rest literal.
QString lineEditMask(const QString& mask) {
    // These characters have a meaning in a Qt input mask and need a backslash to stand for
    // themselves. "99:99" becomes "00:00; ", whose last character is the one shown in an empty
    // place.
    static const QString meta = QStringLiteral("AaNnXx90Dd#HhBb><!\\[]{};");
    QString out;
    for (const QChar c : mask) {
        if (c == kDigitPlace) {
            out.append(u'0');
        } else {
            if (meta.contains(c)) {
                out.append(u'\\');
            }
            out.append(c);
        }
    }
    return out + u';' + kBlank;
}

bool isDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

}  // namespace

MaskedBox::MaskedBox(const QString& mask, QWidget* parent) : TextBox(parent), m_mask(mask) {
    setInputMask(lineEditMask(mask));
}

QString MaskedBox::value() const {
    QString shown = displayText();
    // Exactly the mask's width, because isEmpty() indexes this text with the mask's positions.
    shown.resize(m_mask.size(), kBlank);
    return shown;
}

void MaskedBox::setValue(const QString& value) {
    QString text = m_mask;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == kDigitPlace) {
            // A value that is too short or has another character here leaves the place blank:
            // "1x:3" in "99:99" gives "1 :3 ".
            text[i] = i < value.size() && isDigit(value.at(i)) ? value.at(i) : kBlank;
        }
    }
    QLineEdit::setText(text);
}

bool MaskedBox::isEmpty() const {
    const QString shown = value();
    for (qsizetype i = 0; i < m_mask.size(); ++i) {
        if (m_mask.at(i) == kDigitPlace && isDigit(shown.at(i))) {
            return false;
        }
    }
    return true;
}

void MaskedBox::focusInEvent(QFocusEvent* event) {
    TextBox::focusInEvent(event);
    const bool clicked =
        std::exchange(m_clickedBeforeTheFocus, false) || event->reason() == Qt::MouseFocusReason;
    if (!clicked && cursorPosition() >= text().size()) {
        selectAll();
    }
}

void MaskedBox::mousePressEvent(QMouseEvent* event) {
    // In an active window the focus comes before the click; otherwise with the window, after it.
    m_clickedBeforeTheFocus = !hasFocus();
    TextBox::mousePressEvent(event);
}

}  // namespace forms
