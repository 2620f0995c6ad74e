/*
 * Synthesized key events and grabbed pictures check how a BitmapButton is pressed and how it shows
 * the focus. The fixture puts the button after a text box in a window that is really shown and
 * active, and counts the clicked signal in presses. Key cases come in through QTest clicks, while
 * held keys are built by hand so that the auto-repeat flag can be set. The last test leaves the
 * counter alone and compares the button's pixels with and without the focus.
 */
#include "forms/bitmap_button.h"

#include <gtest/gtest.h>
#include <QImage>
#include <QKeyEvent>
#include <QPixmap>
#include <QTest>

#include "forms/text_box.h"

namespace {

using forms::BitmapButton;

QIcon greenSquare() {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::darkGreen);
    return QIcon(pixmap);
}

// A window with a text box and a small square owner-drawn button after it, as the message windows
// place theirs; counts the button's presses.
class BitmapButtonTest : public ::testing::Test {
  protected:
    // The window must be active before setFocus, because hasFocus() is true only in the active
    // window. A failed ASSERT here ends the test before its body runs.
    void SetUp() override {
        box = new forms::TextBox(&window);
        box->setGeometry(10, 10, 100, 22);
        button = new BitmapButton(QStringLiteral("Grava"), greenSquare(), &window);
        button->setGeometry(120, 10, 30, 30);
        QObject::connect(button, &QPushButton::clicked, [this] { ++presses; });
        window.resize(200, 60);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        button->setFocus();
        ASSERT_TRUE(button->hasFocus());
    }

    // QTest::keyClick cannot mark an event as auto-repeat, so the event is built here. sendEvent
    // delivers it before returning, so presses is up to date on the next line.
    void sendKey(QEvent::Type type, Qt::Key key, bool autoRepeat) {
        QKeyEvent e(type, key, Qt::NoModifier, QString(), autoRepeat);
        QApplication::sendEvent(button, &e);
    }

    // The window is the parent of the box and the button and deletes them, which is why both are
    // plain pointers.
    QWidget window;
    forms::TextBox* box = nullptr;
    BitmapButton* button = nullptr;
    int presses = 0;
};

struct KeyCase {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of the
// bytes of the struct.
void PrintTo(const KeyCase& c, std::ostream* os) {
    *os << c.name;
}

class BitmapButtonKeyTest : public BitmapButtonTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(BitmapButtonKeyTest, TheKeyPressesTheFocusedButtonOnce) {
    const KeyCase& c = GetParam();
    QTest::keyClick(button, c.key, c.modifiers);
    EXPECT_EQ(presses, 1);
    // The second click shows that the first left no pressed state behind; the count runs on, hence
    // 2.
    QTest::keyClick(button, c.key, c.modifiers);
    EXPECT_EQ(presses, 2);
}

TEST_P(BitmapButtonKeyTest, ADisabledButtonIgnoresTheKey) {
    const KeyCase& c = GetParam();
    button->setEnabled(false);
    QTest::keyClick(button, c.key, c.modifiers);
    // The button is enabled again before the count is read, so a press merely held back while
    // disabled has its chance to show.
    button->setEnabled(true);
    EXPECT_EQ(presses, 0);
}

INSTANTIATE_TEST_SUITE_P(Keys, BitmapButtonKeyTest,
                         ::testing::Values(KeyCase{"Return", Qt::Key_Return, Qt::NoModifier},
                                           KeyCase{"KeypadEnter", Qt::Key_Enter, Qt::KeypadModifier},
                                           KeyCase{"Space", Qt::Key_Space, Qt::NoModifier}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(BitmapButtonTest, AHeldKeyPressesOnlyOnce) {
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Space}) {
        presses = 0;
        sendKey(QEvent::KeyPress, key, false);
        // With the first press and the last release this makes four press and four release events
        // for one held key, of which one click may come.
        for (int i = 0; i < 3; ++i) {
            sendKey(QEvent::KeyRelease, key, true);
            sendKey(QEvent::KeyPress, key, true);
        }
        sendKey(QEvent::KeyRelease, key, false);
        EXPECT_EQ(presses, 1) << key;
    }
}

TEST_F(BitmapButtonTest, AHeldEnterThatBroughtTheFocusDoesNotPressIt) {
    box->setFocus();
    // Only the press goes to the box, whose Enter moves the focus on. The key is then still down,
    // so the button first sees a repeat and later a release without a press of its own.
    QTest::keyPress(box, Qt::Key_Return);
    ASSERT_TRUE(button->hasFocus());
    sendKey(QEvent::KeyPress, Qt::Key_Return, true);
    sendKey(QEvent::KeyRelease, Qt::Key_Return, false);
    EXPECT_EQ(presses, 0);
}

TEST_F(BitmapButtonTest, EnterWithCtrlOrAltIsNotAPress) {
    QTest::keyClick(button, Qt::Key_Return, Qt::ControlModifier);
    QTest::keyClick(button, Qt::Key_Return, Qt::AltModifier);
    EXPECT_EQ(presses, 0);
}

// The focus mark is a dotted rectangle inside the edge: with the focus the picture differs from the
// one without it only on that rectangle, and every other pixel of it is in the caption's colour.
TEST_F(BitmapButtonTest, TheFocusedButtonShowsADottedRectangleInsideItsEdge) {
    const QImage focused = button->grab().toImage().convertToFormat(QImage::Format_RGB32);
    box->setFocus();
    ASSERT_FALSE(button->hasFocus());
    const QImage unfocused = button->grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(focused.size(), unfocused.size());
    ASSERT_EQ(focused.size(), QSize(30, 30));

    // QRect::right() is left + width - 1, here 3 + 24 - 1 = 26. The outline has 4 * 24 - 4 = 92
    // pixels, so the bounds at the end ask for at least 92 / 2 - 4 = 42 inked pixels and fewer
    // than 92.
    const QRect mark(3, 3, 24, 24);  // the rectangle's outline, from (3,3) to (26,26)
    auto onMark = [&](int x, int y) {
        return mark.contains(x, y) &&
               (x == mark.left() || x == mark.right() || y == mark.top() || y == mark.bottom());
    };
    const QRgb ink = button->palette().color(QPalette::ButtonText).rgb();
    int inked = 0;
    int markPixels = 0;
    for (int y = 0; y < focused.height(); ++y) {
        for (int x = 0; x < focused.width(); ++x) {
            if (!onMark(x, y)) {
                EXPECT_EQ(focused.pixel(x, y), unfocused.pixel(x, y)) << x << "," << y;
                continue;
            }
            ++markPixels;
            // A pixel counts only if the focus turned it to ink; one that already had the
            // caption's colour without the focus proves nothing.
            if (focused.pixel(x, y) == ink && unfocused.pixel(x, y) != ink) {
                ++inked;
            }
        }
    }
    // Dotted: about half of the outline is inked, and not all of it.
    EXPECT_GE(inked, markPixels / 2 - 4);
    EXPECT_LT(inked, markPixels);
}

}  // namespace
