#pragma once

#include <QDate>
#include <QString>
#include <string>
#include <string_view>

namespace platform {

// The program's one date rule, for every date box and every date shown: dates are shown and typed
// "dd/mm/yyyy", and a two-digit year falls between the epoch and the epoch + 99. The start-up sets
// the epoch; until then it is DEFAULT_DATE_EPOCH.
//
//   platform::setDateEpoch(1945);
//   platform::parseDate("01/02/44");          // 1 February 2044
//   platform::formatDate(QDate());            // "  /  /    "
//   platform::dateToStored(QDate(2024, 2, 1)) // "20240201"
inline constexpr int DEFAULT_DATE_EPOCH = 1945;
inline const QString DATE_FORMAT = QStringLiteral("dd/MM/yyyy");  // in QDate's notation
inline const QString EMPTY_DATE_TEXT = QStringLiteral("  /  /    ");

void setDateEpoch(int year);
int dateEpoch();

// The four-digit year of a two-digit one (0..99) by the epoch; other years unchanged.
int yearByEpoch(int year);

// "dd/mm/yyyy" or "dd/mm/yy" (blanks around the parts allowed); an invalid date when the text is
// empty, blank or not a calendar date.
QDate parseDate(const QString& text);

// "dd/mm/yyyy"; an empty date gives EMPTY_DATE_TEXT.
QString formatDate(const QDate& date);

// A date field's eight characters "yyyymmdd"; blanks (or anything that is no date) read as an
// empty date, and an empty date is written as eight blanks.
QDate dateFromStored(std::string_view yyyymmdd);
std::string dateToStored(const QDate& date);

}  // namespace platform
