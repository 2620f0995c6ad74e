/*
 * Exercises the status bar of a main window: the widths of its items, its date and clock texts,
 * and the lamps that show the Insert and lock keys. The fixture builds one bar with seven items,
 * and the tests address them by the 1-based number that adding them returned. Time comes from a
 * manual clock while the bar's timers run in real time, so a test moves the clock and then waits
 * for the text to catch up. The insert mode is shared state outside the bar, which clicks, key
 * presses and direct calls change.
 */
#include "forms/status_bar.h"

#include <gtest/gtest.h>
#include <QListWidget>
#include <QMainWindow>
#include <QTest>
#include <QTimer>

#include "forms/text_box.h"
#include "platform/clock.h"

namespace {

using forms::KeyLamp;
using forms::StatusBar;

class StatusBarTest : public ::testing::Test {
  protected:
    void SetUp() override {
        bar = new StatusBar(&window);
        window.setStatusBar(bar);
        EXPECT_EQ(bar->addItem(QStringLiteral("DORIX Solução em TI"), 120), 1);
        EXPECT_EQ(bar->addItem(QStringLiteral("[ KORVINE ]"), 230), 2);
        EXPECT_EQ(bar->addKeyItem(KeyLamp::NumLock, QStringLiteral("NumLock"), 80), 3);
        EXPECT_EQ(bar->addKeyItem(KeyLamp::CapsLock, QStringLiteral("CapsLock"), 85), 4);
        EXPECT_EQ(bar->addKeyItem(KeyLamp::Insert, QStringLiteral("Insert"), 60), 5);
        EXPECT_EQ(bar->addDateItem(80), 6);
        EXPECT_EQ(bar->addClockItem(60), 7);
        window.resize(1024, 300);
        window.show();
        // Lets the pending layout and show events run, so the tests measure final widths.
        QApplication::processEvents();
    }
    // The insert mode outlives the fixture, and some tests switch it off; a leftover false would
    // change how later tests type.
    void TearDown() override { forms::setInsertMode(true); }

    // Declared before the window, so it is destroyed after the window, the bar and the bar's
    // timers.
    platform::ManualClock clock{QDateTime(QDate(2024, 5, 31), QTime(23, 59, 58))};
    QMainWindow window;
    StatusBar* bar = nullptr;
};

TEST_F(StatusBarTest, FirstItemTakesTheWidthTheOthersLeave) {
    ASSERT_EQ(bar->itemCount(), 7);
    // Slot 0 stands for item 1, whose width is not fixed. The other six add up to 595.
    const int widths[] = {0, 230, 80, 85, 60, 80, 60};
    int others = 0;
    for (int i = 2; i <= 7; ++i) {
        EXPECT_EQ(bar->item(i)->width(), widths[i - 1]) << "item " << i;
        others += widths[i - 1];
    }
    // At 1024 wide, 1024 - 595 = 429 is left for item 1; the 60 allows for margins and gaps, so it
    // must exceed 369.
    EXPECT_GT(bar->item(1)->width(), 1024 - others - 60);
    EXPECT_LT(bar->item(1)->geometry().right(), bar->item(2)->geometry().left());
    window.resize(800, 300);
    QApplication::processEvents();
    EXPECT_EQ(bar->item(2)->width(), 230);
    // At 800 wide at most 205 remains, well under the limit of 329, so the first item did the
    // shrinking.
    EXPECT_LT(bar->item(1)->width(), 1024 - others - 100);

    bar->setItemText(1, QStringLiteral("Saindo"));
    EXPECT_EQ(bar->itemText(1), QStringLiteral("Saindo"));
    // A number past the last item gives an empty text.
    EXPECT_EQ(bar->itemText(8), QString());
}

TEST_F(StatusBarTest, DateIsTakenOnceAndTheClockTicksEverySecond) {
    EXPECT_EQ(bar->itemText(6), QStringLiteral("31/05/2024"));
    EXPECT_EQ(bar->itemText(7), QStringLiteral("23:59:58"));
    EXPECT_EQ(bar->findChild<QTimer*>(QStringLiteral("clockTimer"))->interval(), 1000);
    EXPECT_EQ(bar->findChild<QTimer*>(QStringLiteral("keyTimer"))->interval(), 250);

    // Jumps over midnight, so a date item that refreshed along with the clock would show
    // 01/06/2024.
    clock.set(QDateTime(QDate(2024, 6, 1), QTime(0, 0, 3)));
    EXPECT_TRUE(QTest::qWaitFor([&] { return bar->itemText(7) == QStringLiteral("00:00:03"); }, 3000));
    EXPECT_EQ(bar->itemText(6), QStringLiteral("31/05/2024")) << "the date of the start stays";
}

TEST_F(StatusBarTest, ClickingTheInsertItemTogglesTheInsertMode) {
    forms::setInsertMode(true);
    // Longer than the 250 ms key timer, so the lamp has been refreshed at least once.
    QTest::qWait(300);
    EXPECT_TRUE(bar->lampLit(5));
    QTest::mouseClick(bar->item(5), Qt::LeftButton);
    EXPECT_FALSE(forms::insertMode());
    // Checked without waiting: the click itself must update the lamp, not the next timer tick.
    EXPECT_FALSE(bar->lampLit(5));

    // Changed elsewhere (the Insert key in a box): the lamp follows within a refresh.
    forms::setInsertMode(true);
    EXPECT_TRUE(QTest::qWaitFor([&] { return bar->lampLit(5); }, 2000));
}

TEST_F(StatusBarTest, TheInsertLampFollowsTheInsertKeyWhereverTheFocusIs) {
    auto* central = new QWidget(&window);
    window.setCentralWidget(central);
    auto* list = new QListWidget(central);
    list->addItems({QStringLiteral("ANA"), QStringLiteral("BIA")});
    auto* box = new forms::TextBox(central);
    box->move(0, 120);
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    forms::setInsertMode(true);

    list->setFocus();
    QTest::keyClick(list, Qt::Key_Insert);
    EXPECT_FALSE(forms::insertMode());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !bar->lampLit(5); }, 2000));
    QTest::keyClick(list, Qt::Key_Insert, Qt::ShiftModifier);
    EXPECT_FALSE(forms::insertMode()) << "Shift+Insert is not the Insert key";

    // In a box it toggles once, not once by the box and once more by the watch.
    box->setFocus();
    // The mode is off here, so one toggle turns it on; a second toggle for the same key press
    // would leave it off.
    QTest::keyClick(box, Qt::Key_Insert);
    EXPECT_TRUE(forms::insertMode());
    EXPECT_TRUE(QTest::qWaitFor([&] { return bar->lampLit(5); }, 2000));
}

TEST_F(StatusBarTest, LockKeysWithoutADisplayThatTellsStayDarkAndClicksAreHarmless) {
    // The mirror of the next test's condition: where the state of the lock keys can be read, this
    // test steps aside and that one runs.
    if (forms::keyState(KeyLamp::NumLock).known) {
        GTEST_SKIP() << "this display tells the lock keys";
    }
    QTest::mouseClick(bar->item(3), Qt::LeftButton);
    QTest::mouseClick(bar->item(4), Qt::LeftButton);
    EXPECT_FALSE(bar->lampLit(3));
    EXPECT_FALSE(bar->lampLit(4));
}

TEST_F(StatusBarTest, ClickingALockKeyTogglesItWhereTheDisplayTells) {
    for (const auto& [key, item] : {std::pair{KeyLamp::NumLock, 3}, std::pair{KeyLamp::CapsLock, 4}}) {
        const forms::KeyState before = forms::keyState(key);
        if (!before.known) {
            GTEST_SKIP() << "this display does not tell the lock keys";
        }
        // The first click flips the lock and the second flips it back, so the keyboard ends as it
        // was found. The state is polled because the change need not be visible as soon as the
        // click returns.
        QTest::mouseClick(bar->item(item), Qt::LeftButton);
        EXPECT_TRUE(QTest::qWaitFor([&] { return forms::keyState(key).on != before.on; }, 2000));
        EXPECT_TRUE(QTest::qWaitFor([&] { return bar->lampLit(item) != before.on; }, 2000));
        QTest::mouseClick(bar->item(item), Qt::LeftButton);
        EXPECT_TRUE(QTest::qWaitFor([&] { return forms::keyState(key).on == before.on; }, 2000));
    }
}

}  // namespace
