/*
 * Converts dates between typed or shown text, QDate and the eight stored characters. Both readers
 * answer input they cannot accept with an invalid QDate, and both writers turn an invalid QDate
 * into a blank form that reads back as invalid, so an empty date survives the round trip. The
 * epoch is one process-wide variable, and here it affects only how short years are read.
 */
#include "platform/date_rules.h"

#include <QStringList>
#include <algorithm>

namespace platform {
namespace {

int g_epoch = DEFAULT_DATE_EPOCH;

bool allDigits(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

void setDateEpoch(int year) {
    g_epoch = year;
}

int dateEpoch() {
    return g_epoch;
}

int yearByEpoch(int year) {
    if (year < 0 || year > 99) {
        return year;
    }
    // With epoch 1945 the century is 1900: 45 gives 1945 and stays, while 44 gives 1944, below the
    // epoch, and becomes 2044.
    const int century = g_epoch / 100 * 100;
    const int full = century + year;
    return full < g_epoch ? full + 100 : full;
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
        // toInt alone would also accept a sign, as in "+5".
        const bool digitsOnly = std::all_of(part.begin(), part.end(), [](QChar c) { return c.isDigit(); });
        if (!ok || !digitsOnly || part.isEmpty()) {
            return {};
        }
    }
    const QString yearText = parts.at(2).trimmed();
    int year = numbers[2];
    // The typed length decides, not the value: "0044" stays year 44, and a three-digit year is
    // refused.
    if (yearText.size() <= 2) {
        year = yearByEpoch(year);
    } else if (yearText.size() != 4) {
        return {};
    }
    return QDate(year, numbers[1], numbers[0]);
}

QString formatDate(const QDate& date) {
    if (!date.isValid()) {
        return EMPTY_DATE_TEXT;
    }
    return date.toString(DATE_FORMAT);
}

QDate dateFromStored(std::string_view yyyymmdd) {
    if (yyyymmdd.size() != 8 || !allDigits(yyyymmdd)) {
        return {};
    }
    const auto number = [&](std::size_t from, std::size_t count) {
        int n = 0;
        for (std::size_t i = from; i < from + count; ++i) {
            n = n * 10 + (yyyymmdd[i] - '0');
        }
        return n;
    };
    return QDate(number(0, 4), number(4, 2), number(6, 2));
}

std::string dateToStored(const QDate& date) {
    // Beyond these years the text would not fit the field's eight characters.
    if (!date.isValid() || date.year() < 1 || date.year() > 9999) {
        return std::string(8, ' ');
    }
    return date.toString(QStringLiteral("yyyyMMdd")).toStdString();
}

}  // namespace platform
