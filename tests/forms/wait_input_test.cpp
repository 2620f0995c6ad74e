// The person's input around a wait: a wheel turn or a button's late click during a wait runs nothing,
// a key queued before a routine lets window messages run waits for the routine to end, and a click
// into a filled masked box puts the caret where it lands.
#include <gtest/gtest.h>
#include <qpa/qwindowsysteminterface.h>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>
#include <memory>

#include "fake_row_source.h"
#include "forms/actions.h"
#include "forms/busy.h"
#include "forms/data_browse.h"
#include "forms/date_box.h"
#include "forms/masked_box.h"
#include "forms/message_pump.h"
#include "forms/text_box.h"
#include "support/gui_driving.h"

namespace {

using testing_support::activate;

// Lets window messages run for `ms` under a wait, as a long work does.
void waitWithMessages(int ms) {
    const forms::BusyWindows busy;
    forms::MessagePump pump;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) {
        pump.run();
        QTest::qSleep(5);
    }
}

void turnWheelDown(forms::DataBrowse& browse) {
    const QPointF at(50, 50);
    QWheelEvent down(at, browse.viewport()->mapToGlobal(at), QPoint(), QPoint(0, -240), Qt::NoButton,
                     Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(browse.viewport(), &down);
}

TEST(WaitInput, AWheelTurnOverTheListDuringAWaitNeitherScrollsItNorMovesTheHighlight) {
    forms::setBrowseSynchronized(true);
    forms::DataBrowse browse;
    browse.setColumns({forms::BrowseColumn{QStringLiteral("Nome"), 200, Qt::AlignLeft, "NOME", {}, {}}});
    browse.resize(300, 200);
    browse.show();
    browse.setSource(std::make_unique<FakeRowSource>(makeRecords(100)));
    activate(&browse);
    QTest::keyClick(&browse, Qt::Key_Down);
    const store::RecNo top = browse.rowRecNo(0);
    const store::RecNo lit = browse.value();
    const int bar = browse.verticalScrollBar()->value();
    {
        const forms::BusyWindows busy;
        turnWheelDown(browse);
        forms::MessagePump().run();
    }
    QApplication::processEvents();
    EXPECT_EQ(browse.rowRecNo(0), top) << "scrolled";
    EXPECT_EQ(browse.value(), lit) << "the highlight moved";
    EXPECT_EQ(browse.verticalScrollBar()->value(), bar);

    turnWheelDown(browse);  // outside a wait the same turn scrolls
    EXPECT_NE(browse.rowRecNo(0), top);
}

// A window with a button whose Alt letter starts an action, and a text box that has the keyboard.
class ButtonWindow : public QDialog {
  public:
    explicit ButtonWindow(int& ran) {
        resize(300, 120);
        m_button = new QPushButton(QStringLiteral("&Grava"), this);
        m_button->setGeometry(10, 10, 80, 25);
        forms::onClick(m_button, [&ran] { ++ran; });
        m_box = new forms::TextBox(this);
        m_box->setGeometry(10, 50, 150, 25);
        show();
        activate(this);
        m_box->setFocus();
    }
    QPushButton* button() const { return m_button; }
    forms::TextBox* box() const { return m_box; }

  private:
    QPushButton* m_button;
    forms::TextBox* m_box;
};

TEST(WaitInput, AButtonsAltLetterPressedJustBeforeAWaitRunsNothingNorDoesAClickByCodeDuringIt) {
    int ran = 0;
    ButtonWindow w(ran);
    QTest::keyClick(w.box(), Qt::Key_G, Qt::AltModifier);
    EXPECT_EQ(ran, 0) << "the button clicks itself a moment later";
    QTest::qWait(400);
    ASSERT_EQ(ran, 1) << "outside a wait the Alt letter runs the action";

    ran = 0;
    int clicks = 0;
    QObject::connect(w.button(), &QAbstractButton::clicked, [&clicks] { ++clicks; });
    QTest::keyClick(w.box(), Qt::Key_G, Qt::AltModifier);
    waitWithMessages(400);
    EXPECT_EQ(clicks, 1) << "the button clicked itself inside the wait";
    EXPECT_EQ(ran, 0) << "the late click of the Alt letter ran its action";
    {
        const forms::BusyWindows busy;
        w.button()->click();
    }
    QTest::qWait(200);
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(ran, 0) << "a click by code during the wait ran its action";
}

// Sends a key as the window system hands it over: queued until the event loop takes it.
void queueKey(QWidget* window, Qt::Key key, Qt::KeyboardModifiers modifiers) {
    QWindow* handle = window->windowHandle();
    ASSERT_NE(handle, nullptr);
    QWindowSystemInterface::handleKeyEvent<QWindowSystemInterface::AsynchronousDelivery>(
        handle, QEvent::KeyPress, key, modifiers);
    QWindowSystemInterface::handleKeyEvent<QWindowSystemInterface::AsynchronousDelivery>(
        handle, QEvent::KeyRelease, key, modifiers);
}

TEST(WaitInput, AKeyQueuedBeforeARoutineLetsWindowMessagesRunIsHandledOnlyAfterTheRoutine) {
    QDialog w;
    w.resize(200, 100);
    int saves = 0;
    int inside = 0;
    int deepest = 0;
    int savesWhileFirstRan = 0;
    forms::addShortcut(&w, QKeySequence(Qt::ALT | Qt::Key_G), [&] {
        ++saves;
        ++inside;
        deepest = std::max(deepest, inside);
        if (saves == 1) {
            queueKey(&w, Qt::Key_G, Qt::AltModifier);  // a second Alt+G during the save
            forms::letPendingMessagesRun();
            savesWhileFirstRan = saves;
        }
        --inside;
    });
    w.show();
    activate(&w);
    queueKey(&w, Qt::Key_G, Qt::AltModifier);
    ASSERT_TRUE(testing_support::waitFor([&saves] { return saves >= 1; }, 1000));
    EXPECT_EQ(savesWhileFirstRan, 1) << "the second save ran inside the first";
    EXPECT_TRUE(testing_support::waitFor([&saves] { return saves == 2; }, 1000))
        << "the queued key is handled once the routine is over";
    EXPECT_EQ(deepest, 1);
}

// A window with a text box that has the keyboard, then a filled time box and a filled date box.
class FilledBoxes : public ::testing::Test {
  protected:
    void SetUp() override {
        dialog.resize(300, 150);
        first = new forms::TextBox(&dialog);
        first->setGeometry(10, 10, 150, 25);
        time = new forms::MaskedBox(QStringLiteral("99:99"), &dialog);
        time->setGeometry(10, 45, 150, 25);
        time->setValue(QStringLiteral("14:15"));
        date = new forms::DateBox(&dialog);
        date->setGeometry(10, 80, 150, 25);
        date->setDate(QDate(2026, 12, 18));
        dialog.show();
        activate(&dialog);
        first->setFocus();
    }

    // The point of the box at which a click puts the caret before character `position`.
    static QPoint pointBefore(QLineEdit* box, int position) {
        for (int x = 0; x < box->width(); ++x) {
            const QPoint at(x, box->height() / 2);
            if (box->cursorPositionAt(at) == position) {
                return at;
            }
        }
        ADD_FAILURE() << "no point before " << position;
        return {};
    }

    QDialog dialog;
    forms::TextBox* first = nullptr;
    forms::MaskedBox* time = nullptr;
    forms::DateBox* date = nullptr;
};

TEST_F(FilledBoxes, AClickPutsTheCaretWhereItLandsAndSelectsNothing) {
    struct Click {
        QLineEdit* box;
        int position;
    };
    for (const Click& c : {Click{time, 1}, Click{time, 5}, Click{date, 3}, Click{date, 10}}) {
        first->setFocus();
        time->setValue(QStringLiteral("14:15"));  // the caret past the last place, as after filling
        date->setDate(QDate(2026, 12, 18));
        QTest::mouseClick(c.box, Qt::LeftButton, Qt::NoModifier, pointBefore(c.box, c.position));
        QApplication::processEvents();
        EXPECT_TRUE(c.box->hasFocus());
        EXPECT_EQ(c.box->cursorPosition(), c.position) << c.box->text().toStdString();
        EXPECT_FALSE(c.box->hasSelectedText()) << c.box->text().toStdString() << " at " << c.position;
    }

    // The same click into the window while another one is active: the keyboard comes with the window.
    QDialog other;
    other.resize(100, 50);
    for (const Click& c : {Click{time, 5}, Click{date, 10}, Click{time, 4}}) {
        first->setFocus();
        time->setValue(QStringLiteral("14:15"));
        date->setDate(QDate(2026, 12, 18));
        other.show();
        activate(&other);
        QTest::mouseClick(c.box, Qt::LeftButton, Qt::NoModifier, pointBefore(c.box, c.position));
        activate(&dialog);
        QApplication::processEvents();
        EXPECT_TRUE(c.box->hasFocus());
        EXPECT_EQ(c.box->cursorPosition(), c.position) << "inactive: " << c.box->text().toStdString();
        EXPECT_FALSE(c.box->hasSelectedText())
            << "inactive: " << c.box->text().toStdString() << " at " << c.position;
    }
    other.hide();

    // Given the focus by the program with the caret past the last place, the box selects its text.
    first->setFocus();
    time->setValue(QStringLiteral("14:15"));
    time->setFocus();
    EXPECT_EQ(time->selectedText(), QStringLiteral("14:15"));
}

}  // namespace
