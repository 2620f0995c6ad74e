#include "forms/date_box.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QDialog>
#include <QTest>

#include "forms/masked_box.h"
#include "platform/date_rules.h"
#include "support/gui_driving.h"

namespace {

using forms::DateBox;
using forms::MaskedBox;
using testing_support::paste;
using testing_support::type;

// A date box between two other boxes in a shown window, so the focus can leave it.
class DateBoxInWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        date = new DateBox(&dialog);
        next = new forms::TextBox(&dialog);
        date->setGeometry(0, 0, 100, 20);
        next->setGeometry(0, 30, 100, 20);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        date->setFocus();
        date->setCursorPosition(0);
    }

    void leave() {
        QTest::keyClick(date, Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), next);
    }

    QDialog dialog;
    DateBox* date = nullptr;
    forms::TextBox* next = nullptr;
};

TEST(TimeBox, StartsBlankTakesDigitsOnlyAndKeepsWhatIsTyped) {
    MaskedBox box(QStringLiteral("99:99"));
    EXPECT_EQ(box.value(), QStringLiteral("  :  "));
    EXPECT_TRUE(box.isEmpty());

    box.setCursorPosition(0);
    type(&box, QStringLiteral("1a4x1é5"));
    EXPECT_EQ(box.value(), QStringLiteral("14:15"));
    EXPECT_FALSE(box.isEmpty());

    QTest::keyClick(&box, Qt::Key_Backspace);
    EXPECT_EQ(box.value(), QStringLiteral("14:1 "));

    // No range test: "99:99" is kept as typed.
    box.clear();
    box.setCursorPosition(0);
    type(&box, QStringLiteral("9999"));
    EXPECT_EQ(box.value(), QStringLiteral("99:99"));

    box.clear();
    box.setCursorPosition(0);
    paste(&box, QStringLiteral("07:30"));
    EXPECT_EQ(box.value(), QStringLiteral("07:30"));
}

TEST(TimeBox, ProgramValuesFillTheDigitPlacesOnly) {
    MaskedBox box(QStringLiteral("99:99"));
    struct Case {
        QString set;
        QString shown;
    } cases[] = {
        {QStringLiteral("14:15"), QStringLiteral("14:15")},
        {QStringLiteral("     "), QStringLiteral("  :  ")},
        {QString(), QStringLiteral("  :  ")},
        {QStringLiteral("1 :3 "), QStringLiteral("1 :3 ")},
        {QStringLiteral("ab:cd"), QStringLiteral("  :  ")},
    };
    for (const Case& c : cases) {
        box.setValue(c.set);
        EXPECT_EQ(box.value(), c.shown) << c.set.toStdString();
    }
}

TEST(DateBox, EmptyReadsAsBlankSlashesAndANullDate) {
    DateBox box;
    EXPECT_EQ(box.value(), platform::EMPTY_DATE_TEXT);
    EXPECT_TRUE(box.isEmpty());
    EXPECT_TRUE(box.date().isNull());
    EXPECT_EQ(box.storedValue(), "        ");

    box.setDate(QDate(2024, 2, 29));
    EXPECT_EQ(box.value(), QStringLiteral("29/02/2024"));
    EXPECT_EQ(box.storedValue(), "20240229");
    box.setDate(QDate());
    EXPECT_TRUE(box.isEmpty());

    box.setStoredValue("19991231");
    EXPECT_EQ(box.date(), QDate(1999, 12, 31));
    box.setStoredValue("        ");
    EXPECT_TRUE(box.isEmpty());
}

TEST_F(DateBoxInWindow, TakesDigitsOnlyBetweenFixedSlashes) {
    type(date, QStringLiteral("0x1-0a3/2025"));
    EXPECT_EQ(date->value(), QStringLiteral("01/03/2025"));
    EXPECT_EQ(date->date(), QDate(2025, 3, 1));

    QTest::keyClick(date, Qt::Key_Backspace);
    EXPECT_EQ(date->value(), QStringLiteral("01/03/202 "));

    date->clear();
    date->setCursorPosition(0);
    paste(date, QStringLiteral("15/11/2023"));
    EXPECT_EQ(date->date(), QDate(2023, 11, 15));

    date->clear();
    date->setCursorPosition(0);
    paste(date, QStringLiteral("ab/cd/efgh"));
    EXPECT_TRUE(date->isEmpty());
}

TEST_F(DateBoxInWindow, TwoDigitYearsFollowTheEpochAndShowFourDigitsOnLeaving) {
    struct Case {
        const char* typed;
        QDate expected;
    } cases[] = {
        {"010244", QDate(2044, 2, 1)},
        {"010245", QDate(1945, 2, 1)},
        {"311299", QDate(1999, 12, 31)},
        {"010100", QDate(2000, 1, 1)},
    };
    for (const Case& c : cases) {
        date->clear();
        date->setFocus();
        date->setCursorPosition(0);
        type(date, QString::fromLatin1(c.typed));
        EXPECT_EQ(date->date(), c.expected) << c.typed;
        leave();
        EXPECT_EQ(date->value(), platform::formatDate(c.expected)) << c.typed;
    }
}

TEST_F(DateBoxInWindow, TextThatIsNoValidDateBecomesEmptyOnLeaving) {
    for (const char* typed : {"31022024", "00000000", "29022023", "13132024", "0102"}) {
        date->clear();
        date->setFocus();
        date->setCursorPosition(0);
        type(date, QString::fromLatin1(typed));
        EXPECT_FALSE(date->date().isValid()) << typed;
        leave();
        EXPECT_EQ(date->value(), platform::EMPTY_DATE_TEXT) << typed;
        EXPECT_EQ(date->storedValue(), "        ") << typed;
    }
}

TEST_F(DateBoxInWindow, EnterMovesTheFocusOnAfterItsOwnAction) {
    int runs = 0;
    date->setEnterAction([&] { ++runs; });
    type(date, QStringLiteral("31022024"));
    QTest::keyClick(date, Qt::Key_Return);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(QApplication::focusWidget(), next);
    EXPECT_TRUE(date->isEmpty());  // left with no valid date
}

}  // namespace
