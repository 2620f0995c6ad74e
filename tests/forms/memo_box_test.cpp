/*
 * Types, pastes and sets text in a forms::MemoBox and compares what value() gives back. The
 * fixture limits the box to 400 stored characters, with a line break counted as two, so the tests
 * fill it almost to the limit and then cross it. Typed and pasted text is both filtered and cut,
 * while text from setValue() is filtered but keeps its length.
 */
#include "forms/memo_box.h"

#include <gtest/gtest.h>
#include <QScrollBar>
#include <QTest>

#include "support/gui_driving.h"

namespace {

using forms::MemoBox;
using testing_support::paste;
using testing_support::type;

class MemoBoxOf400 : public ::testing::Test {
  protected:
    MemoBoxOf400() { box.setMaxLength(400); }
    MemoBox box;
};

TEST_F(MemoBoxOf400, TypingStopsAt400Characters) {
    type(&box, QString(398, u'A'));
    // 398 characters leave two places, so B and C go in and D and E are refused.
    type(&box, QStringLiteral("BCDE"));
    EXPECT_EQ(box.value(), QString(398, u'A') + QStringLiteral("BC"));

    // Typing over a selection makes room for what replaces it.
    QTest::keyClick(&box, Qt::Key_Left, Qt::ShiftModifier);
    type(&box, QStringLiteral("Z"));
    EXPECT_EQ(box.value(), QString(398, u'A') + QStringLiteral("BZ"));
}

TEST_F(MemoBoxOf400, ALineBreakIsStoredAsTwoCharacters) {
    type(&box, QString(397, u'A'));
    QTest::keyClick(&box, Qt::Key_Return);
    // 397 and the two of the break make 399, so only B still fits.
    type(&box, QStringLiteral("BC"));
    EXPECT_EQ(box.value(), QString(397, u'A') + QStringLiteral("\r\nB"));
    EXPECT_EQ(MemoBox::storedLength(box.toPlainText()), 400);

    QTest::keyClick(&box, Qt::Key_Return);  // no room for another break
    EXPECT_EQ(box.value().size(), 400);
}

TEST_F(MemoBoxOf400, PastingKeepsWhatFitsAndWhatWindows1252Holds) {
    type(&box, QString(390, u'A'));
    // The ten places go to é, €, X, the two of the break, and YZ012.
    paste(&box, QStringLiteral("é☎€\tX\r\nYZ0123456789"));
    // "☎" and the tab are dropped; the break takes two of the ten places left.
    EXPECT_EQ(box.value(), QString(390, u'A') + QStringLiteral("é€X\r\nYZ012"));
    EXPECT_EQ(box.value().size(), 400);

    paste(&box, QStringLiteral("more"));
    EXPECT_EQ(box.value().size(), 400);
}

TEST_F(MemoBoxOf400, TypedCharactersOutsideWindows1252AreRefused) {
    type(&box, QStringLiteral("Ação ☎ €"));
    EXPECT_EQ(box.value(), QStringLiteral("Ação  €"));
}

TEST_F(MemoBoxOf400, TextSetByTheProgramIsNeverCut) {
    const QString stored =
        QString(300, u'A') + QStringLiteral("\r\n") + QString(150, u'B') + QStringLiteral("☎");
    // 300 + 2 + 150 is 452, already past the limit, so the C typed afterwards finds no room.
    box.setValue(stored);
    EXPECT_EQ(box.value(), QString(300, u'A') + QStringLiteral("\r\n") + QString(150, u'B'));
    type(&box, QStringLiteral("C"));
    EXPECT_FALSE(box.value().contains(u'C'));
}

TEST(MemoBox, WrapsLinesWithAVerticalScrollBarOnly) {
    MemoBox box;
    EXPECT_EQ(box.lineWrapMode(), QPlainTextEdit::WidgetWidth);
    EXPECT_EQ(box.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(box.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_TRUE(box.tabChangesFocus());
}

}  // namespace
