/*
 * Converts between the box's masked text and a date on every call, through the platform date
 * rules; no separate date is stored, so the text alone decides the value.
 */
#include "forms/date_box.h"

#include <QFocusEvent>

#include "platform/date_rules.h"

namespace forms {

DateBox::DateBox(QWidget* parent) : MaskedBox(QStringLiteral("99/99/9999"), parent) {}

QDate DateBox::date() const {
    return platform::parseDate(value());
}

void DateBox::setDate(const QDate& date) {
    if (date.isValid()) {
        setValue(platform::formatDate(date));
    } else {
        clear();
    }
}

std::string DateBox::storedValue() const {
    return platform::dateToStored(date());
}

void DateBox::setStoredValue(std::string_view yyyymmdd) {
    setDate(platform::dateFromStored(yyyymmdd));
}

void DateBox::focusOutEvent(QFocusEvent* event) {
    // Switching to another window or opening a menu keeps what is being typed.
    if (event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason &&
        !isEmpty()) {
        // Parsing and writing back normalises the text, so 01/02/44 becomes 01/02/2044; an
        // unparsable text yields an invalid date, which setDate turns into an empty box.
        setDate(date());
    }
    MaskedBox::focusOutEvent(event);
}

}  // namespace forms
