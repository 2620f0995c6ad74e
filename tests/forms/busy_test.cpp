// A wait (BusyWindows) lets no action of the person in, whatever object the input is meant for, drops
// that input for good, lets the wait's own box work, and holds an outside end of the program until
// it is over. A dialog gives the keyboard back to the window that opened it.
#include "forms/busy.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QTest>
#include <QTimer>
#include <functional>

#include "forms/actions.h"
#include "forms/message_pump.h"
#include "forms/modal_window.h"
#include "forms/text_box.h"
#include "support/gui_driving.h"

namespace {

using testing_support::activate;
using testing_support::desktopCloseRequest;

// A window with every kind of action a person starts: a key, an Alt letter, a button, a menu item,
// a text box's Enter and a close request that leaves through a routine.
class Window : public QDialog {
  public:
    // The window keeps a reference to the list, so the list must outlive it; the tests declare the
    // list first. The constructor also shows and activates the window and puts the focus in the
    // box, so knock can follow at once.
    explicit Window(QStringList& ran) : m_ran(ran) {
        setObjectName(QStringLiteral("janelateste"));
        resize(300, 200);
        auto* bar = new QMenuBar(this);
        QMenu* menu = bar->addMenu(QStringLiteral("&Arquivo"));
        m_item =
            forms::addMenuItem(menu, QStringLiteral("&Sair"), [this] { m_ran << QStringLiteral("menu"); });
        // QDialog by itself rejects on Escape; here the shortcut takes the key, and the test can
        // see from the list that the action ran.
        forms::addShortcut(this, QKeySequence(Qt::Key_Escape), [this] { m_ran << QStringLiteral("Esc"); });
        forms::addShortcut(this, QKeySequence(Qt::ALT | Qt::Key_G),
                           [this] { m_ran << QStringLiteral("Alt+G"); });
        m_button = new QPushButton(QStringLiteral("Grava"), this);
        m_button->setGeometry(10, 40, 80, 25);
        forms::onClick(m_button, [this] { m_ran << QStringLiteral("click"); });
        m_box = new forms::TextBox(this);
        m_box->setGeometry(10, 80, 150, 25);
        m_box->setEnterAction([this] { m_ran << QStringLiteral("Enter"); });
        show();
        activate(this);
        m_box->setFocus();
    }

    QPushButton* button() const { return m_button; }
    forms::TextBox* box() const { return m_box; }
    QAction* item() const { return m_item; }

  protected:
    void closeEvent(QCloseEvent* event) override {
        forms::closeThroughRoutine(this, event, [this] { m_ran << QStringLiteral("close"); });
    }

  private:
    QStringList& m_ran;
    QPushButton* m_button;
    forms::TextBox* m_box;
    QAction* m_item;
};

// Everything a person can do to the window.
void knock(Window& w) {
    // Of the seven steps six add an entry to the list: Esc, Alt+G, Enter, click, menu and close.
    // The X only leaves a letter in the text box, so the box has to be looked at separately.
    QTest::keyClick(w.box(), Qt::Key_Escape);
    QTest::keyClick(w.box(), Qt::Key_G, Qt::AltModifier);
    QTest::keyClick(w.box(), Qt::Key_Return);
    QTest::keyClick(w.box(), Qt::Key_X);
    QTest::mouseClick(w.button(), Qt::LeftButton);
    w.item()->trigger();  // as the menu would on a click
    desktopCloseRequest(&w);
}

TEST(BusyWindows, EveryActionOfThePersonIsDroppedDuringTheWaitAndNotRunAfterwards) {
    QStringList ran;
    Window w(ran);
    knock(w);
    // Without this check the later empty list would prove little, since knocks that reach nothing
    // would leave it empty too.
    ASSERT_EQ(ran.size(), 6) << "each knock runs its action outside a wait";
    ran.clear();
    // The first knock typed an X into the box; it must go, or the check of the text at the end
    // would fail for the wrong reason.
    w.box()->clear();
    {
        // The wait lasts as long as this object, so the inner block decides which knocks fall
        // inside it.
        const forms::BusyWindows busy;
        knock(w);
        forms::MessagePump pump;
        pump.run();
    }
    // Input that was only put off would arrive while the event loop runs here, so a list still
    // empty afterwards means that it was dropped.
    QTest::qWait(50);
    // The streamed text is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(ran.empty()) << ran.front().toStdString();
    EXPECT_TRUE(w.box()->text().isEmpty()) << "the typed key was dropped";
    EXPECT_TRUE(w.isVisible());
}

TEST(BusyWindows, AWindowThatExistedBeforeStaysOutAfterBeingMinimisedAndBroughtBack) {
    QStringList ran;
    Window w(ran);
    {
        const forms::BusyWindows busy;
        // The window is taken off the screen and shown again after the wait began. It must still
        // count as one that was there before, not as one the wait opened.
        testing_support::minimiseAndRestore(&w);
        knock(w);
        forms::MessagePump pump;
        pump.run();
        EXPECT_TRUE(forms::BusyWindows::holdsInputOf(&w));
    }
    QTest::qWait(50);
    EXPECT_TRUE(ran.empty()) << ran.join(QLatin1Char(' ')).toStdString();
}

TEST(BusyWindows, AWindowOpenedByTheWaitTakesItsKeysAndTheOthersStayOut) {
    QStringList ran;
    Window w(ran);
    bool boxKey = false;
    {
        const forms::BusyWindows busy;
        QDialog box;
        box.setObjectName(QStringLiteral("janelacaixa"));
        forms::addShortcut(&box, QKeySequence(Qt::Key_Return), [&] {
            boxKey = true;
            box.accept();
        });
        // exec() blocks, so what happens in the box is queued beforehand and runs in the box's own
        // event loop. With the box as context the timer dies with it.
        QTimer::singleShot(0, &box, [&] {
            activate(&box);
            // While the wait's own box is active input is let in; once the box has closed, the
            // same question answers true again, although the wait has not changed.
            EXPECT_FALSE(forms::BusyWindows::holdsInput());
            QTest::keyClick(&box, Qt::Key_Return);
        });
        QTimer::singleShot(3000, &box, [&] { box.reject(); });  // a failing test cannot hang
        box.exec();
        EXPECT_TRUE(forms::BusyWindows::holdsInput());
        // The box let its own keys in, and this knock checks that the older window gained nothing
        // from it.
        knock(w);
    }
    EXPECT_TRUE(boxKey);
    EXPECT_TRUE(ran.empty());
}

TEST(BusyWindows, AnEndAskedDuringTheWaitRunsOnceTheLastWaitIsOver) {
    int ended = 0;
    {
        const forms::BusyWindows outer;
        {
            const forms::BusyWindows inner;
            // The request is made in the inner wait, but the end of that one is not enough: the
            // count stays 0 until the outer wait is gone too.
            forms::BusyWindows::whenIdle([&ended] { ++ended; });
        }
        QTest::qWait(20);
        EXPECT_EQ(ended, 0) << "the outer wait goes on";
    }
    // The end of the outer wait does not call the routine directly. It needs a turn of the event
    // loop, which the next wait gives, so the routine never runs in the middle of the block that
    // is being left.
    EXPECT_EQ(ended, 0) << "not from inside the caller";
    QTest::qWait(20);
    EXPECT_EQ(ended, 1);
    // With no wait on, the routine runs inside the call itself, and the count is 2 without any
    // event loop.
    forms::BusyWindows::whenIdle([&ended] { ++ended; });
    EXPECT_EQ(ended, 2) << "at once when no wait is on";
}

TEST(KeyboardBack, ADialogBelongsToTheWindowThatOpenedItWhichGetsTheKeyboardBack) {
    QWidget main;
    main.setObjectName(QStringLiteral("janelaagenda"));
    main.resize(400, 300);
    main.show();
    activate(&main);

    QDialog window(&main);
    window.resize(300, 200);
    auto* first = new QLineEdit(&window);
    auto* second = new QLineEdit(&window);
    second->move(0, 40);
    // A QPointer turns null if its widget is deleted, so the comparison at the end cannot meet a
    // dangling address.
    QPointer<QWidget> owner;
    // This runs inside window.exec(), when the window is the modal one on top. That is the state
    // in which KeyboardBack has to pick the owner.
    QTimer::singleShot(0, &window, [&] {
        activate(&window);
        // The second field is chosen because the first could get the focus by default; only the
        // second shows that the old place was remembered.
        second->setFocus();
        {
            const forms::KeyboardBack back;
            owner = back.owner();
            // The box is declared after back and so is destroyed before it. When back gives the
            // keyboard to the window, the dialog is already gone.
            QDialog box(back.owner());
            box.show();
            activate(&box);
            EXPECT_EQ(box.parentWidget(), &window);
        }
        QTest::qWait(20);
        EXPECT_EQ(QApplication::activeWindow(), &window);
        EXPECT_EQ(QApplication::focusWidget(), second);
        window.accept();
    });
    // If a step above never reaches accept(), this ends exec() after three seconds instead of
    // letting the test hang.
    QTimer::singleShot(3000, &window, [&] { window.reject(); });
    window.exec();
    EXPECT_EQ(owner, &window) << "the modal window on top, not the main window";
    Q_UNUSED(first);
}

TEST(KeyboardBack, ABoxOpenedOverAModalWindowWhileAnotherIsActiveIsTheModalWindows) {
    QWidget main;
    main.setObjectName(QStringLiteral("janelaagenda"));
    main.resize(400, 300);
    main.show();
    QWidget other;
    other.setObjectName(QStringLiteral("janelaoutra"));
    other.resize(200, 100);
    other.show();

    QDialog modal(&main);
    modal.setObjectName(QStringLiteral("janelamodal"));
    modal.resize(300, 200);
    auto* box = new QLineEdit(&modal);
    QPointer<QWidget> owner;
    QString after;
    QTimer::singleShot(0, &modal, [&] {
        activate(&modal);
        box->setFocus();
        activate(&other);  // the desktop made another window active
        {
            // At this moment the active window is not the modal one. Taking the active window as
            // owner would give the wrong answer here, so the modal window has to be preferred.
            const forms::KeyboardBack back;
            owner = back.owner();
        }
        // Activation goes through the window system and comes later, so the test waits for it, for
        // a limited time.
        testing_support::waitFor([&] { return QApplication::activeWindow() == &modal; }, 1000);
        // The name is taken before accept(), because closing the modal window makes another window
        // active.
        after = QApplication::activeWindow() ? QApplication::activeWindow()->objectName() : QString();
        modal.accept();
    });
    QTimer::singleShot(3000, &modal, [&] { modal.reject(); });
    modal.exec();
    EXPECT_EQ(owner, &modal);
    EXPECT_EQ(after.toStdString(), "janelamodal");
}

TEST(KeyboardBack, AControlHiddenWhileTheDialogWasUpPassesTheKeyboardOnNeverNowhere) {
    struct Case {
        const char* name;
        // In both cases the focus ends on the second control, which is then hidden. With true the
        // first control had it when the dialog opened and gets it back; with false the remembered
        // control is the hidden one, so the window's first control has to step in.
        bool movedFirst;  // the routine moved the keyboard to the second control before hiding it
    } cases[] = {{"ToTheControlThatHadItWhenTheDialogOpened", true}, {"ToTheWindowsFirstControl", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget window;
        window.resize(300, 200);
        auto* first = new QLineEdit(&window);
        first->setObjectName(QStringLiteral("primeiro"));
        auto* second = new QLineEdit(&window);
        second->setObjectName(QStringLiteral("segundo"));
        second->move(0, 40);
        window.show();
        activate(&window);
        (c.movedFirst ? first : second)->setFocus();
        {
            const forms::KeyboardBack back;
            QDialog dialog(&window);
            dialog.show();
            activate(&dialog);
            // The dialog is active, so this does not move the keyboard yet; it only sets which
            // control of the window will have it when the window is active again.
            second->setFocus();
            second->hide();
        }
        testing_support::waitFor([&] { return QApplication::focusWidget() != nullptr; }, 1000);
        const QWidget* focus = QApplication::focusWidget();
        EXPECT_EQ(focus ? focus->objectName().toStdString() : std::string("(none)"), "primeiro");
    }
}

// The routine behind the dialog removed the control that had the keyboard when the dialog opened and
// the one it had moved it to: the keyboard goes to the first control that takes it, past the label
// that comes first; whether the dialog took the keyboard away (a box on the screen) or the window
// stayed active throughout (a box answered without showing).
TEST(KeyboardBack, WithTheFocusAndTheControlThatHadItGoneTheFirstControlThatTakesTheKeyboardGetsIt) {
    struct Case {
        const char* name;
        // With false the dialog is built but not shown, so the window does not lose the keyboard
        // and no activation event comes to help put it back.
        bool dialogShown;
    } cases[] = {{"OverADialog", true}, {"WithTheWindowActiveThroughout", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget window;
        window.resize(300, 200);
        // A QLabel does not take the focus by default. Made first, it stands first among the
        // children, so picking simply the first child would leave the keyboard nowhere.
        auto* label = new QLabel(QStringLiteral("Nome"), &window);
        label->setObjectName(QStringLiteral("lbnome"));
        auto* first = new QLineEdit(&window);
        first->setObjectName(QStringLiteral("primeiro"));
        first->move(60, 0);
        auto* second = new QLineEdit(&window);
        second->move(60, 40);
        auto* third = new QLineEdit(&window);
        third->move(60, 80);
        window.show();
        activate(&window);
        second->setFocus();
        {
            const forms::KeyboardBack back;
            QDialog dialog(&window);
            if (c.dialogShown) {
                dialog.show();
                activate(&dialog);
            }
            third->setFocus();
            // The second field is the one that had the focus when back was made. Deleting it
            // leaves nothing to return to, so back must notice that the control is gone rather
            // than use its address.
            delete second;
            delete third;
        }
        testing_support::waitFor([&] { return QApplication::focusWidget() != nullptr; }, 1000);
        const QWidget* focus = QApplication::focusWidget();
        EXPECT_EQ(focus ? focus->objectName().toStdString() : std::string("(none)"), "primeiro");
    }
}

TEST(KeyboardBack, AModalWindowOwnedElsewhereGivesTheKeyboardToTheWindowThatOpenedIt) {
    QWidget main;
    main.setObjectName(QStringLiteral("janelaagenda"));
    main.resize(400, 300);
    main.show();
    // Qt::Dialog makes this a window of its own although it has a parent; without the flag it
    // would be a control inside main.
    QWidget opener(&main, Qt::Dialog);
    opener.setObjectName(QStringLiteral("janelaabre"));
    opener.resize(300, 200);
    auto* field = new QLineEdit(&opener);
    field->setObjectName(QStringLiteral("campo"));
    opener.show();
    activate(&opener);
    field->setFocus();

    // The main window owns it and deletes it at the latest when the test ends.
    auto* modal = new QDialog(&main);  // its parent is the main window, not the window that opens it
    modal->resize(200, 100);
    // Queued before the window runs, since the accept() that ends it has to come from the event
    // loop running meanwhile.
    QTimer::singleShot(0, modal, [modal] {
        activate(modal);
        modal->accept();
    });
    forms::runModalWindow(modal);
    testing_support::waitFor([&] { return QApplication::activeWindow() == &opener; }, 1000);
    EXPECT_EQ(QApplication::activeWindow(), &opener);
    EXPECT_EQ(QApplication::focusWidget(), field);
}

}  // namespace
