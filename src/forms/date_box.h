#pragma once

#include <QDate>
#include <string>
#include <string_view>

#include "forms/masked_box.h"

namespace forms {

// Date box "dd/mm/yyyy" under the program's date rule (platform/date_rules.h): digits only, fixed
// slashes; an empty box reads "  /  /    " and is an empty (null) date. A two-digit year is read by
// the epoch ("01/02/44" is 1 February 2044). On losing the focus a text that is no valid date
// becomes an empty date, and a valid one is shown with its four-digit year.
//
//   auto* data = new forms::DateBox(window);
//   data->setDate(platform::clock().today());
//   QDate d = data->date();                 // null when empty or no valid date
//   data->setStoredValue(area.getD("data")); // "yyyymmdd" or blanks
//   area.putD("data", data->storedValue());  // "yyyymmdd" or eight blanks
class DateBox : public MaskedBox {
    Q_OBJECT

  public:
    explicit DateBox(QWidget* parent = nullptr);

    QDate date() const;
    void setDate(const QDate& date);  // a null date empties the box

    std::string storedValue() const;
    void setStoredValue(std::string_view yyyymmdd);

  protected:
    void focusOutEvent(QFocusEvent* event) override;
};

}  // namespace forms
