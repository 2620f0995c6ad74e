#pragma once

#include <QDate>
#include <QString>

namespace environment {

// Dates are shown and typed "dd/mm/yyyy"; a two-digit year falls between DATE_EPOCH and
// DATE_EPOCH + 99.
inline constexpr int DATE_EPOCH = 1945;
inline const QString DATE_FORMAT = QStringLiteral("dd/MM/yyyy");  // in QDate's notation

// The four-digit year of a two-digit one (0..99) by the epoch; other years unchanged.
int yearByEpoch(int year);

// "dd/mm/yyyy" or "dd/mm/yy" (blanks around the parts allowed); an invalid date when the text is
// empty, blank or not a calendar date.
QDate parseDate(const QString& text);

// "dd/mm/yyyy"; an empty date gives "  /  /    ".
QString formatDate(const QDate& date);

}  // namespace environment
