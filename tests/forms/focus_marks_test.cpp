// Where the keyboard is shows in every window from the moment it opens, before any Tab, whatever
// kind of control has it, and follows the keyboard; Enter presses the button that has it, as
// desktop buttons do.
#include "forms/focus_marks.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDialog>
#include <QImage>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <algorithm>
#include <functional>
#include <memory>
#include <ostream>
#include <vector>

#include "fake_row_source.h"
#include "forms/bitmap_button.h"
#include "forms/combo_box.h"
#include "forms/data_browse.h"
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

// What the screen shows of the control is what it paints now: its look followed the keyboard.
bool screenUpToDate(QWidget* control) {
    QWidget* window = control->window();
    const QRect area(control->mapTo(window, QPoint(0, 0)), control->size());
    QCoreApplication::processEvents();
    const QImage shown = window->screen()->grabWindow(window->winId()).toImage().copy(area);
    const QImage painted = window->grab().toImage().copy(area);
    return shown.convertToFormat(QImage::Format_RGB32) == painted.convertToFormat(QImage::Format_RGB32);
}

// A window as the program builds them: the control first in it takes the keyboard as it opens, with
// a text box after it.
class FocusMark : public ::testing::TestWithParam<MarkCase> {
  protected:
    void SetUp() override {
        forms::showFocusMarks();
        window.resize(300, 200);
        control = GetParam().make(&window);
        control->setGeometry(10, 10, 200, std::max(control->sizeHint().height() + 10, 40));
        after = new forms::TextBox(&window);
        after->setGeometry(10, 150, 200, 22);
        control->setFocus();
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        ASSERT_TRUE(control->hasFocus());
    }

    void key(Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(window.focusWidget(), k, modifiers);
    }

    QDialog window;
    QWidget* control = nullptr;
    forms::TextBox* after = nullptr;
};

TEST_P(FocusMark, TheControlWithTheKeyboardShowsItAsItsWindowOpens) {
    EXPECT_TRUE(testing_support::focusMarkShown(control));
}

TEST_P(FocusMark, TheMarkGoesAndComesBackWithTheKeyboard) {
    key(Qt::Key_Tab);
    ASSERT_TRUE(after->hasFocus());
    EXPECT_TRUE(screenUpToDate(control)) << "the mark stayed after the keyboard left";
    key(Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_TRUE(control->hasFocus());
    EXPECT_TRUE(testing_support::focusMarkShown(control)) << "no mark once the keyboard is back";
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
        MarkCase{"BrowseOnItsLitRow",
                 [](QWidget* w) {
                     auto* browse = new forms::DataBrowse(w);
                     browse->setColumns(
                         {forms::BrowseColumn{QStringLiteral("Nome"), 150, Qt::AlignLeft, "NOME", {}, {}}});
                     browse->setSource(std::make_unique<FakeRowSource>(
                         std::vector<FakeRowSource::Record>{{QStringLiteral("ANA"), QStringLiteral("1")},
                                                            {QStringLiteral("BRUNO"), QStringLiteral("2")}}));
                     return browse;
                 }},
        MarkCase{"EmptyBrowse",
                 [](QWidget* w) {
                     auto* browse = new forms::DataBrowse(w);
                     browse->setColumns(
                         {forms::BrowseColumn{QStringLiteral("Nome"), 150, Qt::AlignLeft, "NOME", {}, {}}});
                     browse->setSource(std::make_unique<FakeRowSource>());
                     return browse;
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
