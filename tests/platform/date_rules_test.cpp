/*
 * Checks how dates are read from typed text, shown, and stored as eight characters, with an
 * invalid QDate standing for "no date" throughout. Short years are placed in a hundred-year window
 * that starts at an epoch shared by the whole process, so a test that moves the epoch must put it
 * back.
 */
#include "platform/date_rules.h"

#include <gtest/gtest.h>

namespace {

// Years of one or two digits go through the window, so "1/2/5" gives 2005; four digits are taken
// as written, so 1944 stays 1944, and three digits are refused.
TEST(DateRules, TwoDigitYearsFallBetween1945And2044) {
    struct Case {
        const char* text;
        QDate expected;
    } cases[] = {
        {"01/02/44", QDate(2044, 2, 1)},
        {"01/02/45", QDate(1945, 2, 1)},
        {"31/12/99", QDate(1999, 12, 31)},
        {"01/01/00", QDate(2000, 1, 1)},
        {"1/2/5", QDate(2005, 2, 1)},
        {"29/02/2024", QDate(2024, 2, 29)},
        {"01/02/1944", QDate(1944, 2, 1)},
        {" 07/03/2023 ", QDate(2023, 3, 7)},
        {"29/02/23", QDate()},  // not a leap year
        {"  /  /    ", QDate()},
        {"", QDate()},
        {"32/01/2023", QDate()},
        {"01/13/2023", QDate()},
        {"01/02/123", QDate()},
        {"aa/02/2023", QDate()},
        {"01-02-2023", QDate()},
        {"+1/02/2023", QDate()},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::parseDate(QString::fromUtf8(c.text)), c.expected) << c.text;
    }
}

TEST(DateRules, ShownAsDayMonthFourDigitYear) {
    EXPECT_EQ(platform::formatDate(QDate(2044, 2, 1)), QStringLiteral("01/02/2044"));
    EXPECT_EQ(platform::formatDate(QDate()), QStringLiteral("  /  /    "));
    EXPECT_EQ(platform::yearByEpoch(44), 2044);
    EXPECT_EQ(platform::yearByEpoch(45), 1945);
    EXPECT_EQ(platform::yearByEpoch(2023), 2023);
}

TEST(DateRules, StoredFormIsEightDigitsOrEightBlanks) {
    EXPECT_EQ(platform::dateToStored(QDate(2024, 2, 29)), "20240229");
    EXPECT_EQ(platform::dateToStored(QDate()), "        ");
    EXPECT_EQ(platform::dateFromStored("20240229"), QDate(2024, 2, 29));
    // An impossible day, a missing digit and a blank inside the digits each give an invalid date,
    // just as eight blanks do.
    for (const char* notADate : {"        ", "20230229", "2024022", "2024 229", ""}) {
        EXPECT_FALSE(platform::dateFromStored(notADate).isValid()) << '"' << notADate << '"';
    }
}

TEST(DateRules, TheEpochSetAtStartUpMovesTheTwoDigitYears) {
    // The window now runs from 1980 to 2079, so 79 falls in 2079 and 80 in 1980.
    platform::setDateEpoch(1980);
    EXPECT_EQ(platform::parseDate(QStringLiteral("01/02/79")), QDate(2079, 2, 1));
    EXPECT_EQ(platform::parseDate(QStringLiteral("01/02/80")), QDate(1980, 2, 1));
    // Without this the later tests in the same process would still use 1980.
    platform::setDateEpoch(platform::DEFAULT_DATE_EPOCH);
    EXPECT_EQ(platform::parseDate(QStringLiteral("01/02/44")), QDate(2044, 2, 1));
}

}  // namespace
