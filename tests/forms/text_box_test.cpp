/*
 * Exercises the single-line text box: case forcing, the length limit, the Windows-1252 character
 * filter, overwrite mode and the Enter key. Text reaches the box by typing, by pasting and by
 * setText, and the rules differ by route: case and character set bind all three, the length limit
 * only the first two. The Enter tests use a dialog with three boxes and a default button, and need
 * that dialog active because they compare the application's focus widget. The Insert key changes a
 * mode kept outside the box, so a test that switches it off must switch it on again.
 */
#include "forms/text_box.h"

#include <gtest/gtest.h>
#include <QDialog>
#include <QPushButton>
#include <QTest>

#include "support/gui_driving.h"

namespace {

using forms::CaseForcing;
using forms::TextBox;
using testing_support::paste;
using testing_support::type;

// One input with the text expected from all three routes. The name also ends the generated test's
// name, so gtest needs it unique and free of spaces and punctuation.
struct CaseCase {
    const char* name;
    CaseForcing forcing;
    QString input;
    QString expected;
};

class TextBoxCase : public ::testing::TestWithParam<CaseCase> {};

TEST_P(TextBoxCase, ForcesTypedPastedAndProgramSetText) {
    const auto& c = GetParam();
    TextBox box;
    box.setCaseForcing(c.forcing);

    type(&box, c.input);
    EXPECT_EQ(box.text(), c.expected) << "typed";

    // Emptied first, so the paste is judged by itself and not appended to the typed text.
    box.clear();
    paste(&box, c.input);
    EXPECT_EQ(box.text(), c.expected) << "pasted";

    box.setText(c.input);
    EXPECT_EQ(box.text(), c.expected) << "set by the program";
}

INSTANTIATE_TEST_SUITE_P(
    Letters, TextBoxCase,
    ::testing::Values(
        CaseCase{"UpperAccents", CaseForcing::Upper, QStringLiteral("joão da silva"),
                 QStringLiteral("JOÃO DA SILVA")},
        // ß has no capital in Windows-1252; ÿ has Ÿ (0x9F).
        CaseCase{"UpperWithoutCapital", CaseForcing::Upper, QStringLiteral("straße ÿ ç"),
                 QStringLiteral("STRAßE Ÿ Ç")},
        CaseCase{"LowerEmail", CaseForcing::Lower, QStringLiteral("Ana@Exemplo.COM.BR"),
                 QStringLiteral("ana@exemplo.com.br")},
        CaseCase{"LowerAccents", CaseForcing::Lower, QStringLiteral("ÉÇÃŠŽ"), QStringLiteral("éçãšž")},
        CaseCase{"None", CaseForcing::None, QStringLiteral("MiXeD é"), QStringLiteral("MiXeD é")}),
    [](const ::testing::TestParamInfo<CaseCase>& p) { return std::string(p.param.name); });

TEST(TextBox, TurningForcingOnConvertsTheTextAlreadyThere) {
    TextBox box;
    box.setText(QStringLiteral("maria"));
    // The text was set while nothing was forced, so the change of setting must convert it without
    // further input.
    box.setCaseForcing(CaseForcing::Upper);
    EXPECT_EQ(box.text(), QStringLiteral("MARIA"));
}

TEST(TextBox, MaxLengthLimitsTypingAndPastingButNotTheProgram) {
    TextBox box;
    box.setMaxLength(5);

    type(&box, QStringLiteral("abcdefg"));
    EXPECT_EQ(box.text(), QStringLiteral("abcde"));

    box.clear();
    paste(&box, QStringLiteral("12345678"));
    EXPECT_EQ(box.text(), QStringLiteral("12345"));

    // A paste in the middle keeps the part that fits and the text after the cursor.
    box.setText(QStringLiteral("ab"));
    // Two of the five places are taken, so three are free: W, X and Y go in, Z is dropped, and the
    // caret ends at 1 + 3 = 4.
    box.setCursorPosition(1);
    paste(&box, QStringLiteral("WXYZ"));
    EXPECT_EQ(box.text(), QStringLiteral("aWXYb"));
    EXPECT_EQ(box.cursorPosition(), 4);

    // Text put there by the program stays whole; typing cannot make it longer.
    box.setText(QStringLiteral("0123456789"));
    EXPECT_EQ(box.text(), QStringLiteral("0123456789"));
    // Moves the caret to the end without selecting; with a selection the x would replace text
    // instead of being refused.
    box.end(false);
    type(&box, QStringLiteral("x"));
    EXPECT_EQ(box.text(), QStringLiteral("0123456789"));
    // ... but it can be edited: replace a selection by a shorter text.
    box.setSelection(0, 4);
    type(&box, QStringLiteral("z"));
    EXPECT_EQ(box.text(), QStringLiteral("z456789"));
    // And undoing an edit brings back the program's text whole.
    QTest::keyClick(&box, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(box.text(), QStringLiteral("0123456789"));
}

TEST(TextBox, CharactersOutsideWindows1252AreRefused) {
    TextBox box;
    type(&box, QStringLiteral("a€Ωb"));  // € is 0x80; Greek omega has no byte
    EXPECT_EQ(box.text(), QStringLiteral("a€b"));

    box.clear();
    // The last of the refused characters takes two QChars, a surrogate pair, and neither half may
    // stay behind.
    paste(&box, QStringLiteral("x\u4e2dy\U0001F600z"));
    EXPECT_EQ(box.text(), QStringLiteral("xyz"));

    // The A with macron is dropped, not turned into a plain A, and setText filters just as typing
    // does.
    box.setText(QStringLiteral("n\u0100o"));
    EXPECT_EQ(box.text(), QStringLiteral("no"));
}

TEST(TextBox, OverwriteModeReplacesTheCharacterUnderTheCursor) {
    TextBox box;
    box.setText(QStringLiteral("abcd"));
    // With the caret after a, overwriting puts X over b and Y over c. Back in insert mode, Z goes
    // in before d and replaces nothing.
    box.setCursorPosition(1);
    QTest::keyClick(&box, Qt::Key_Insert);
    EXPECT_FALSE(forms::insertMode());
    type(&box, QStringLiteral("XY"));
    EXPECT_EQ(box.text(), QStringLiteral("aXYd"));
    // Besides preparing the last step, this restores the shared insert mode for the tests that
    // follow.
    QTest::keyClick(&box, Qt::Key_Insert);
    EXPECT_TRUE(forms::insertMode());
    type(&box, QStringLiteral("Z"));
    EXPECT_EQ(box.text(), QStringLiteral("aXYZd"));
}

// A dialog with three boxes and a default button, all owned by the dialog as their parent. QDialog
// normally clicks its default button on Enter, so okClicks shows whether the key got past the box.
class EnterKey : public ::testing::Test {
  protected:
    void SetUp() override {
        first = new TextBox(&dialog);
        second = new TextBox(&dialog);
        third = new TextBox(&dialog);
        ok = new QPushButton(QStringLiteral("OK"), &dialog);
        ok->setDefault(true);
        QObject::connect(ok, &QPushButton::clicked, &dialog, [this] { ++okClicks; });
        first->setGeometry(0, 0, 100, 20);
        second->setGeometry(0, 30, 100, 20);
        third->setGeometry(0, 60, 100, 20);
        ok->setGeometry(0, 90, 100, 20);
        dialog.show();
        // Focus checks mean nothing in an inactive window; a failure here also keeps the test body
        // from running.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    }

    QDialog dialog;
    TextBox* first = nullptr;
    TextBox* second = nullptr;
    TextBox* third = nullptr;
    QPushButton* ok = nullptr;
    int okClicks = 0;
};

TEST_F(EnterKey, MovesTheFocusInCreationOrderWithoutPressingTheDefaultButton) {
    first->setFocus();
    QTest::keyClick(first, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), second);
    // Key_Enter is the one on the keypad, a different code from Key_Return, and must act alike.
    QTest::keyClick(second, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(QApplication::focusWidget(), third);
    EXPECT_EQ(okClicks, 0);
    EXPECT_TRUE(dialog.isVisible());
}

TEST_F(EnterKey, RunsTheActionThenMovesOnUnlessTheActionMovedTheFocus) {
    int runs = 0;
    first->setEnterAction([&] { ++runs; });
    first->setFocus();
    QTest::keyClick(first, Qt::Key_Return);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(QApplication::focusWidget(), second);

    second->setEnterAction([&] {
        ++runs;
        first->setFocus();
    });
    // Without the focus check after the action, Enter would go on to the third box and undo the
    // action's own move.
    QTest::keyClick(second, Qt::Key_Return);
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(QApplication::focusWidget(), first);
}

TEST_F(EnterKey, MovesPastControlsThatCannotTakeTheFocus) {
    const struct {
        const char* name;
        bool enabled;
        bool visible;
    } cases[] = {{"disabled", false, true}, {"hidden", true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        second->setEnabled(c.enabled);
        second->setVisible(c.visible);
        first->setFocus();
        QTest::keyClick(first, Qt::Key_Return);
        EXPECT_EQ(QApplication::focusWidget(), third);
        // Both properties are restored, so the next case tests one obstacle alone.
        second->setEnabled(true);
        second->setVisible(true);
    }
}

TEST_F(EnterKey, AnActionThatDeletesItsBoxIsSafe) {
    // The box is destroyed while it is still handling the key, so after the action returns the
    // handler must not touch its members.
    third->setEnterAction([&] { delete third; });
    third->setFocus();
    QTest::keyClick(third, Qt::Key_Return);
    // The deleted box has already left the dialog's children; the pointer is cleared because it
    // now dangles.
    third = nullptr;
    SUCCEED();
}

}  // namespace
