// Where the keyboard is shows in every window from the moment it opens, before any Tab, whatever
// kind of control has it; and Enter presses the button that has it, as desktop buttons do.
#include "forms/focus_marks.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QPixmap>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <ostream>

#include "forms/bitmap_button.h"
#include "forms/combo_box.h"
#include "forms/list_box.h"
#include "forms/push_button.h"
#include "forms/text_box.h"
#include "support/window_fit.h"

namespace {

struct MarkCase {
    const char* name;
    std::function<QWidget*(QWidget* window)> make;
};

void PrintTo(const MarkCase& c, std::ostream* os) {
    *os << c.name;
}

QIcon greenSquare() {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::darkGreen);
    return QIcon(pixmap);
}

class FocusMark : public ::testing::TestWithParam<MarkCase> {};

// A window as the program builds them: the control first in it takes the keyboard as it opens, with
// a text box after it.
TEST_P(FocusMark, TheControlWithTheKeyboardShowsItAsItsWindowOpens) {
    forms::showFocusMarks();
    QDialog window;
    window.resize(300, 200);
    QWidget* control = GetParam().make(&window);
    control->setGeometry(10, 10, 200, control->sizeHint().height() + 10);
    (new forms::TextBox(&window))->setGeometry(10, 150, 200, 22);
    control->setFocus();
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    ASSERT_TRUE(control->hasFocus());
    EXPECT_TRUE(testing_support::focusMarkShown(control));
}

INSTANTIATE_TEST_SUITE_P(
    Controls, FocusMark,
    ::testing::Values(
        MarkCase{"Button", [](QWidget* w) { return new forms::PushButton(QStringLiteral("OK"), w); }},
        MarkCase{"DefaultButton",
                 [](QWidget* w) {
                     auto* ok = new forms::PushButton(QStringLiteral("OK"), w);
                     ok->setDefault(true);
                     return ok;
                 }},
        MarkCase{
            "BitmapButton",
            [](QWidget* w) { return new forms::BitmapButton(QStringLiteral("Grava"), greenSquare(), w); }},
        MarkCase{"CheckBox",
                 [](QWidget* w) { return new QCheckBox(QStringLiteral("Compacta os arquivos"), w); }},
        MarkCase{"ListOnItsCurrentRow",
                 [](QWidget* w) {
                     auto* list = new forms::ListBox(w);
                     list->addItems({QStringLiteral("Laser"), QStringLiteral("Arquivo PDF")});
                     list->setCurrentRow(1);
                     return list;
                 }},
        MarkCase{"EmptyList", [](QWidget* w) { return new forms::ListBox(w); }},
        MarkCase{"DropDownList",
                 [](QWidget* w) {
                     auto* list = new forms::ComboBox(w);
                     list->setItems({QStringLiteral("Aberto"), QStringLiteral("Concluído")});
                     return list;
                 }},
        MarkCase{"TextBox", [](QWidget* w) { return new forms::TextBox(w); }}),
    [](const ::testing::TestParamInfo<MarkCase>& p) { return std::string(p.param.name); });

// A dialog with a default button, as the printer choice has, and a second button that takes the
// keyboard; the keys reach the control with the focus, as a person's do.
class ButtonKeys : public ::testing::Test {
  protected:
    void SetUp() override {
        auto* ok = new forms::PushButton(QStringLiteral("OK"), &dialog);
        ok->setGeometry(10, 10, 80, 28);
        ok->setDefault(true);
        cancel = new forms::PushButton(QStringLiteral("Cancelar"), &dialog);
        cancel->setGeometry(100, 10, 80, 28);
        QObject::connect(ok, &QPushButton::clicked, [this] { pressed << QStringLiteral("OK"); });
        QObject::connect(cancel, &QPushButton::clicked, [this] { pressed << QStringLiteral("Cancelar"); });
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        cancel->setFocus();
        ASSERT_TRUE(cancel->hasFocus());
    }

    void key(Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(QApplication::focusWidget(), k, modifiers);
    }

    QDialog dialog;
    forms::PushButton* cancel = nullptr;
    QStringList pressed;
};

TEST_F(ButtonKeys, EnterKeypadEnterAndSpacePressTheFocusedButtonNotTheDefaultOne) {
    key(Qt::Key_Return);
    key(Qt::Key_Enter, Qt::KeypadModifier);
    key(Qt::Key_Space);
    EXPECT_EQ(pressed, QStringList({"Cancelar", "Cancelar", "Cancelar"}));
}

TEST_F(ButtonKeys, AHeldEnterPressesOnceAndEnterWithCtrlNotAtAll) {
    QKeyEvent first(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(cancel, &first);
    for (int i = 0; i < 3; ++i) {
        QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QString(), true);
        QApplication::sendEvent(cancel, &repeat);
    }
    key(Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(pressed, QStringList({"Cancelar"}));
}

}  // namespace
