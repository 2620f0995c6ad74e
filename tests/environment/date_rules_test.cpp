/*
 * Checks with tables of texts that parseDate reads day/month/year and gives a null QDate for what
 * it refuses, and that formatDate and yearByEpoch keep to the same rules.
 */
#include "environment/date_rules.h"

#include <gtest/gtest.h>

namespace {

// The century turns at 45: "44" is 2044, "45" is 1945 and a single "5" is 2005. Four digits stand
// as written, three are refused.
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
        EXPECT_EQ(environment::parseDate(QString::fromUtf8(c.text)), c.expected) << c.text;
    }
}

TEST(DateRules, ShownAsDayMonthFourDigitYear) {
    EXPECT_EQ(environment::formatDate(QDate(2044, 2, 1)), QStringLiteral("01/02/2044"));
    // The blank mask is what parseDate turns into a null date, so an empty date survives both
    // ways.
    EXPECT_EQ(environment::formatDate(QDate()), QStringLiteral("  /  /    "));
    EXPECT_EQ(environment::yearByEpoch(44), 2044);
    EXPECT_EQ(environment::yearByEpoch(45), 1945);
    EXPECT_EQ(environment::yearByEpoch(2023), 2023);
}

}  // namespace
