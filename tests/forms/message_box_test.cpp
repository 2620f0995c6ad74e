/*
 * Tests forms::showMessage both with the real QMessageBox and with ScriptedMessageBoxes, which
 * answers in its place while in scope. The real box holds the test inside showMessage until it is
 * answered, so a step is queued beforehand with whenBoxOpens; it runs from the box's own event
 * loop, notes what is shown and presses the key or button that closes it. The notes are compared
 * after showMessage returns. A real box appears only when messageBoxHandler() is null, so no
 * scripted double may be alive then.
 */
#include "forms/message_box.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace {

using forms::MessageRequest;
using forms::MsgButtons;
using forms::MsgIcon;
using forms::MsgResult;

// Runs step on the message box as soon as it is open (polling, as the box opens inside exec()).
void whenBoxOpens(std::function<void(QMessageBox*)> step) {
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, step] {
        // Null until a modal widget is up, and also when the modal widget is not a message box;
        // either way the timer tries again 5 ms later.
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr || !box->isVisible()) {
            return;
        }
        // Stopped before the step, because the step may process events and a timer still running
        // would start it a second time on the same box. The deletion is deferred as this code runs
        // inside the timer's own signal.
        timer->stop();
        timer->deleteLater();
        step(box);
    });
    timer->start();
}

// A key as the user types it: it goes to the widget with the focus.
void press(QMessageBox* box, Qt::Key key) {
    // Falls back to the box itself when none of its children has the focus.
    QWidget* target = box->focusWidget() != nullptr ? box->focusWidget() : box;
    QTest::keyClick(target, key);
}

// A button's caption as shown, without the "&" of its letter.
QString shown(const QAbstractButton* button) {
    return QString(button->text()).remove(QLatin1Char('&'));
}

QStringList captions(QMessageBox* box) {
    QStringList result;
    for (QAbstractButton* b : box->buttons()) {
        result << shown(b);
    }
    // QMessageBox orders its buttons by the platform's style, so the captions are sorted to
    // compare the same everywhere.
    result.sort();
    return result;
}

// Filled while the box is open and read after showMessage has returned, when the box can no longer
// be asked.
struct BoxSeen {
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList captions;
    QString defaultCaption;
    bool onTop = false;
    bool closeButton = false;
    bool stillOpenAfterEsc = false;
};

struct KeyCase {
    const char* name;
    MsgButtons buttons;
    // Position counted from 0: for YesNo, 0 makes "Sim" the default and 1 makes "Não".
    int defaultButton;
    bool closable;
    Qt::Key key;
    MsgResult expected;
};

void PrintTo(const KeyCase& c, std::ostream* os) {
    *os << c.name;
}

class RealBoxKeys : public ::testing::TestWithParam<KeyCase> {};

TEST_P(RealBoxKeys, KeyAnswersTheBox) {
    const KeyCase& c = GetParam();
    // With a handler installed no real box would open, and the queued step would never find one.
    ASSERT_EQ(forms::messageBoxHandler(), nullptr);
    MessageRequest request;
    request.title = "Agenda";
    request.text = "Linha 1\r\nLinha 2";
    request.icon = MsgIcon::Question;
    request.buttons = c.buttons;
    request.defaultButton = c.defaultButton;
    request.closable = c.closable;
    // Tied to closable in reverse, so each case checks a box that is on top and cannot be closed,
    // or one that is neither.
    request.onTop = !c.closable;

    BoxSeen seen;
    whenBoxOpens([&](QMessageBox* box) {
        seen.title = box->windowTitle();
        seen.text = box->text();
        seen.icon = box->icon();
        seen.captions = captions(box);
        seen.defaultCaption = box->defaultButton() != nullptr ? shown(box->defaultButton()) : QString();
        seen.onTop = box->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
        seen.closeButton = box->windowFlags().testFlag(Qt::WindowCloseButtonHint);
        // Runs before the answering key, since the box has to survive both attempts and still take
        // its answer.
        if (!c.closable) {
            // Esc and a close request change nothing: only the buttons answer.
            press(box, Qt::Key_Escape);
            box->close();
            QApplication::processEvents();
            seen.stillOpenAfterEsc = box->isVisible();
        }
        press(box, c.key);
    });
    // Blocks until the step above has answered, so the step must be queued first.
    const MsgResult result = forms::showMessage(request);

    EXPECT_EQ(result, c.expected);
    EXPECT_EQ(seen.title, "Agenda");
    // The CR LF of the request is shown as a single line feed.
    EXPECT_EQ(seen.text, "Linha 1\nLinha 2");
    EXPECT_EQ(seen.icon, QMessageBox::Question);
    EXPECT_EQ(seen.onTop, !c.closable);
    if (!c.closable) {
        EXPECT_TRUE(seen.stillOpenAfterEsc);
        EXPECT_FALSE(seen.closeButton);
    }
    switch (c.buttons) {
        case MsgButtons::Ok:
            EXPECT_EQ(seen.captions, QStringList({"OK"}));
            EXPECT_EQ(seen.defaultCaption, "OK");
            break;
        case MsgButtons::YesNo:
            EXPECT_EQ(seen.captions, QStringList({"Não", "Sim"}));
            EXPECT_EQ(seen.defaultCaption, c.defaultButton == 0 ? "Sim" : "Não");
            break;
        case MsgButtons::OkCancel:
            EXPECT_EQ(seen.captions, QStringList({"Cancelar", "OK"}));
            EXPECT_EQ(seen.defaultCaption, c.defaultButton == 0 ? "OK" : "Cancelar");
            break;
    }
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, RealBoxKeys,
    ::testing::Values(KeyCase{"EnterOnOk", MsgButtons::Ok, 0, true, Qt::Key_Return, MsgResult::Ok},
                      KeyCase{"EscOnOk", MsgButtons::Ok, 0, true, Qt::Key_Escape, MsgResult::Ok},
                      KeyCase{"EnterYesFirst", MsgButtons::YesNo, 0, false, Qt::Key_Return, MsgResult::Yes},
                      KeyCase{"EnterNoFirst", MsgButtons::YesNo, 1, false, Qt::Key_Return, MsgResult::No},
                      KeyCase{"EnterOkCancel", MsgButtons::OkCancel, 0, true, Qt::Key_Enter, MsgResult::Ok},
                      KeyCase{"EscOkCancel", MsgButtons::OkCancel, 0, true, Qt::Key_Escape,
                              MsgResult::Cancel},
                      // The underlined letters of "&Sim" and "&Não" answer without Alt.
                      KeyCase{"LetterNoOnYesFirst", MsgButtons::YesNo, 0, false, Qt::Key_N, MsgResult::No},
                      KeyCase{"LetterYesOnNoFirst", MsgButtons::YesNo, 1, false, Qt::Key_S, MsgResult::Yes}),
    [](const ::testing::TestParamInfo<KeyCase>& p) { return std::string(p.param.name); });

TEST(RealBox, OwnedByTheActiveWindowAndClosedByItsButton) {
    QWidget owner;
    owner.setObjectName("owner");
    owner.show();
    QApplication::setActiveWindow(&owner);
    // The box takes the active window as its parent, so the owner must really be active before the
    // box opens.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&owner));

    QWidget* parent = nullptr;
    whenBoxOpens([&](QMessageBox* box) {
        parent = box->parentWidget();
        QAbstractButton* no = nullptr;
        for (QAbstractButton* b : box->buttons()) {
            if (shown(b) == "Não") {
                no = b;
            }
        }
        ASSERT_NE(no, nullptr);
        // "Não" is not the default button here, so the answer No can only come from this click.
        QTest::mouseClick(no, Qt::LeftButton);
    });
    MessageRequest request;
    request.buttons = MsgButtons::YesNo;
    request.closable = false;
    EXPECT_EQ(forms::showMessage(request), MsgResult::No);
    EXPECT_EQ(parent, &owner);
}

TEST(ScriptedBoxes, RecordsAndAnswersFromTheScriptThenTheDefault) {
    forms::ScriptedMessageBoxes boxes;
    EXPECT_EQ(forms::messageBoxHandler(), &boxes);
    // One scripted answer serves the first call. Later calls fall back to the default button: Yes,
    // then No once defaultButton is 1, then Ok twice.
    boxes.answers = {MsgResult::No};

    MessageRequest yesNo;
    yesNo.text = "primeira";
    yesNo.buttons = MsgButtons::YesNo;
    EXPECT_EQ(forms::showMessage(yesNo), MsgResult::No);   // scripted
    EXPECT_EQ(forms::showMessage(yesNo), MsgResult::Yes);  // default: first button
    yesNo.defaultButton = 1;
    EXPECT_EQ(forms::showMessage(yesNo), MsgResult::No);

    MessageRequest okCancel;
    okCancel.buttons = MsgButtons::OkCancel;
    EXPECT_EQ(forms::showMessage(okCancel), MsgResult::Ok);
    EXPECT_EQ(forms::showMessage(MessageRequest{}), MsgResult::Ok);

    // All five requests are recorded, scripted or not, in the order of the calls; index 3 is the
    // first one after the three yesNo calls.
    ASSERT_EQ(boxes.seen.size(), 5u);
    EXPECT_EQ(boxes.seen[0].text, "primeira");
    EXPECT_EQ(boxes.seen[3].buttons, MsgButtons::OkCancel);
}

TEST(ScriptedBoxes, NestedDoublesRestoreTheOuterOne) {
    forms::ScriptedMessageBoxes outer;
    {
        forms::ScriptedMessageBoxes inner;
        forms::showMessage(MessageRequest{});
        EXPECT_EQ(inner.seen.size(), 1u);
    }
    EXPECT_EQ(forms::messageBoxHandler(), &outer);
    forms::showMessage(MessageRequest{});
    // The inner double took the first message, so the outer one has seen only the message sent
    // after the block.
    EXPECT_EQ(outer.seen.size(), 1u);
}

}  // namespace
