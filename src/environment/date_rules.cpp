/*
 * Converts between typed text and QDate, with parseDate completing short years through
 * yearByEpoch. Unusable text gives an invalid date, which formatDate shows as a blank pattern.
 */
#include "environment/date_rules.h"

#include <QStringList>
#include <algorithm>

namespace environment {

int yearByEpoch(int year) {
    if (year < 0 || year > 99) {
        return year;
    }
    const int century = DATE_EPOCH / 100 * 100;
    // With the epoch 1945 the century is 1900: 45 gives 1945 and stays, while 44 gives 1944, which
    // is below the epoch and becomes 2044.
    const int full = century + year;
    return full < DATE_EPOCH ? full + 100 : full;
}

QDate parseDate(const QString& text) {
    const QStringList parts = text.split(QLatin1Char('/'));
    if (parts.size() != 3) {
        return {};
    }
    int numbers[3] = {0, 0, 0};
    for (int i = 0; i < 3; ++i) {
        const QString part = parts.at(i).trimmed();
        bool ok = false;
        numbers[i] = part.toInt(&ok);
        // toInt alone would accept a sign, as in "+5".
        const bool digitsOnly = std::all_of(part.begin(), part.end(), [](QChar c) { return c.isDigit(); });
        if (!ok || !digitsOnly || part.isEmpty()) {
            return {};
        }
    }
    const QString yearText = parts.at(2).trimmed();
    int year = numbers[2];
    if (yearText.size() <= 2) {
        year = yearByEpoch(year);
    } else if (yearText.size() != 4) {
        return {};
    }
    // QDate itself rejects impossible days, so "31/02/2024" gives an invalid date.
    return QDate(year, numbers[1], numbers[0]);
}

QString formatDate(const QDate& date) {
    if (!date.isValid()) {
        return QStringLiteral("  /  /    ");
    }
    return date.toString(DATE_FORMAT);
}

}  // namespace environment
