/*
 * Key presses in a real dialog check where Enter takes the focus from a ComboBox, and direct calls
 * check its item texts and its value counted from one. The dialog has a default button whose
 * clicks are counted, so an Enter that slips through to the dialog is noticed. The switch for
 * Enter moving the focus is shared by the whole program, so the test that turns it off turns it on
 * again.
 */
#include "forms/combo_box.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QTest>

#include "forms/text_box.h"

namespace {

using forms::ComboBox;

class ComboBoxInWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        // The creation order sets Qt's tab order, so the box made after the list is where Enter
        // should lead.
        before = new forms::TextBox(&dialog);
        list = new ComboBox(&dialog);
        after = new forms::TextBox(&dialog);
        ok = new QPushButton(QStringLiteral("OK"), &dialog);
        // A QDialog clicks its default button on an Enter that the focused control leaves
        // unhandled.
        ok->setDefault(true);
        QObject::connect(ok, &QPushButton::clicked, &dialog, [this] { ++okClicks; });
        list->setItems({QStringLiteral("Aberto"), QStringLiteral("Concluído")});
        before->setGeometry(0, 0, 100, 20);
        list->setGeometry(0, 30, 100, 20);
        after->setGeometry(0, 60, 100, 20);
        ok->setGeometry(0, 90, 100, 20);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        list->setFocus();
    }

    QDialog dialog;
    forms::TextBox* before = nullptr;
    ComboBox* list = nullptr;
    forms::TextBox* after = nullptr;
    QPushButton* ok = nullptr;
    int okClicks = 0;
};

TEST_F(ComboBoxInWindow, EnterMovesTheFocusInCreationOrderWithoutPressingTheDefaultButton) {
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), after);
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(QApplication::focusWidget(), after);
    EXPECT_EQ(okClicks, 0);
    EXPECT_TRUE(dialog.isVisible());
}

TEST_F(ComboBoxInWindow, EnterRunsItsOwnActionFirstAndMovesOnOnlyIfTheActionLeftTheFocus) {
    std::vector<int> seen;
    // Down moves the value from 1 to 2 before Enter, so a single 2 shows that the action ran once
    // and saw the new value.
    list->setEnterAction([&] { seen.push_back(list->value()); });
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_EQ(seen, std::vector<int>{2});
    EXPECT_EQ(QApplication::focusWidget(), after);

    // This action moves the focus itself. Moving on afterwards would end in the box after the list
    // and undo it.
    list->setEnterAction([&] { before->setFocus(); });
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), before);
}

TEST_F(ComboBoxInWindow, EnterWithTheFocusRuleOffAndNoActionLeavesTheFocus) {
    forms::setEnterMovesFocus(false);
    QTest::keyClick(list, Qt::Key_Return);
    // Turned on again before the check, so later tests find the rule as they expect it.
    forms::setEnterMovesFocus(true);
    EXPECT_EQ(QApplication::focusWidget(), list);
}

TEST(ComboBox, ItemsHoldOnlyWindows1252AndTheValueCountsFromOne) {
    ComboBox list;
    // Windows-1252 has no telephone sign, so that character is dropped and the blank before it
    // stays; the euro sign is in the code page and is kept.
    list.setItems({QStringLiteral("Ligação"), QStringLiteral("Reunião ☎"), QStringLiteral("€ Conta")});
    EXPECT_EQ(list.itemText(0), QStringLiteral("Ligação"));
    EXPECT_EQ(list.itemText(1), QStringLiteral("Reunião "));
    EXPECT_EQ(list.itemText(2), QStringLiteral("€ Conta"));
    EXPECT_FALSE(list.isEditable());
    EXPECT_EQ(list.value(), 1);

    struct Case {
        // With two more items than the first, values 1 to 3 are valid; 0, 4 and -1 lie outside and
        // fall back to 1.
        int set;
        int value;
    } cases[] = {{3, 3}, {2, 2}, {0, 1}, {4, 1}, {-1, 1}};
    for (const Case& c : cases) {
        list.setValue(c.set);
        EXPECT_EQ(list.value(), c.value) << c.set;
    }
}

}  // namespace
