// Actions registered through the form library never let an exception unwind through the event
// dispatch: it reaches the program's error handler and the event loop goes on.
#include "forms/guarded.h"

#include <gtest/gtest.h>
#include <QCloseEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <stdexcept>
#include <vector>

#include "fake_row_source.h"
#include "forms/actions.h"
#include "forms/data_browse.h"
#include "forms/form_registry.h"
#include "forms/release_all.h"
#include "forms/text_box.h"
#include "forms/tool_bar.h"
#include "forms/window_setup.h"
#include "store/types.h"

namespace {

// The file name and the message both have to turn up in the text the error handler receives, which
// is why the tests look for each of them.
void throwStoreError() {
    throw store::StoreError("agenda.DBF", "read failed");
}

// A window with a control registered through the form library, and how a person sets it off.
struct GuardCase {
    // Becomes the last part of the test's name, so it must be unique here and hold only letters,
    // digits and underscores.
    const char* name;
    // Runs before the window is shown. What it creates is parented to the window, mostly under an
    // object name, because the trigger gets nothing but the window to find it by.
    std::function<void(QMainWindow& window, std::function<void()> action)> registerAction;
    // Called twice on the same window, so it must be repeatable. It returns only after the action
    // has had its chance to run, since the counters are compared right after it.
    std::function<void(QMainWindow& window)> trigger;
};

// GoogleTest finds this by argument-dependent lookup and prints the name for a failed case instead
// of the raw bytes of the struct.
void PrintTo(const GuardCase& c, std::ostream* os) {
    *os << c.name;
}

class GuardedActions : public ::testing::TestWithParam<GuardCase> {
  protected:
    // Declared before the handler that writes to it: members are destroyed in reverse order, so
    // the handler is gone before the vector is.
    std::vector<QString> errors;
    forms::ScopedErrorHandler handler{[this](const QString& error) { errors.push_back(error); }};
};

TEST_P(GuardedActions, AStoreErrorGoesToTheErrorHandlerAndTheWindowLivesOn) {
    QMainWindow window;
    window.resize(400, 300);
    int runs = 0;
    // The count goes up before the throw, so runs tells whether the action was reached even when
    // no error is reported.
    GetParam().registerAction(window, [&runs] {
        ++runs;
        throwStoreError();
    });
    window.show();
    // Qt matches a window's shortcut only while that window is active, so the F5 case would not
    // fire without this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    GetParam().trigger(window);
    ASSERT_EQ(runs, 1);
    // An assertion and not an expectation, because errors[0] is read next and an empty vector has
    // no such element.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(errors[0].contains(QStringLiteral("agenda.DBF"))) << errors[0].toStdString();
    EXPECT_TRUE(errors[0].contains(QStringLiteral("read failed"))) << errors[0].toStdString();

    GetParam().trigger(window);  // the action still answers
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(errors.size(), 2u);
}

// The RunLater case leaves no object on the window for its trigger to find, so the action passes
// through this global. It is handed on without std::move, as the second trigger needs it again.
std::function<void()> g_later;  // the action runLater is given

// A window that leaves through its own routine when the desktop asks it to close.
class LeavingWindow : public QWidget {
  public:
    LeavingWindow(std::function<void()> leave, QWidget* parent)
        : QWidget(parent), m_leave(std::move(leave)) {}

  protected:
    // The routine decides instead of QWidget's default, which would accept the event and hide the
    // window. While the window is in use, close() returns false and m_leave runs; after
    // forms::releaseWindow() the event passes and m_leave is not called.
    void closeEvent(QCloseEvent* event) override { forms::closeThroughRoutine(this, event, m_leave); }

  private:
    std::function<void()> m_leave;
};

// Keeps the event loop turning for ms milliseconds. Timers and postponed actions are delivered
// only from the loop, so without it their run count would still be unchanged when compared.
void waitForRuns(int ms) {
    QTest::qWait(ms);
}

INSTANTIATE_TEST_SUITE_P(
    Registrations, GuardedActions,
    ::testing::Values(
        GuardCase{"ToolButton",
                  [](QMainWindow& w, std::function<void()> action) {
                      auto* bar = new forms::ToolBar(&w);
                      // "botao" is the object name the trigger looks the button up by; the two
                      // strings must stay the same.
                      bar->addButton(QStringLiteral("botao"), QStringLiteral("&Grava"), QIcon(),
                                     std::move(action));
                      w.setCentralWidget(bar);
                  },
                  [](QMainWindow& w) {
                      QTest::mouseClick(w.findChild<QWidget*>(QStringLiteral("botao")), Qt::LeftButton);
                  }},
        GuardCase{"Shortcut",
                  [](QMainWindow& w, std::function<void()> action) {
                      forms::addShortcut(&w, Qt::Key_F5, std::move(action));
                  },
                  [](QMainWindow& w) { QTest::keyClick(&w, Qt::Key_F5); }},
        GuardCase{"MenuItem",
                  [](QMainWindow& w, std::function<void()> action) {
                      QMenu* menu = w.menuBar()->addMenu(QStringLiteral("&Cadastro"));
                      // The returned action is named so the trigger can find it. Triggering the
                      // QAction directly spares the test from opening the menu, whose popup would
                      // run on its own.
                      forms::addMenuItem(menu, QStringLiteral("&Novo"), std::move(action))
                          ->setObjectName(QStringLiteral("item"));
                  },
                  [](QMainWindow& w) { w.findChild<QAction*>(QStringLiteral("item"))->trigger(); }},
        GuardCase{"Button",
                  [](QMainWindow& w, std::function<void()> action) {
                      auto* button = new QPushButton(QStringLiteral("Busca"), &w);
                      button->setObjectName(QStringLiteral("botao"));
                      forms::onClick(button, std::move(action));
                      w.setCentralWidget(button);
                  },
                  [](QMainWindow& w) {
                      QTest::mouseClick(w.findChild<QPushButton*>(QStringLiteral("botao")), Qt::LeftButton);
                  }},
        GuardCase{"TextBoxEnter",
                  [](QMainWindow& w, std::function<void()> action) {
                      auto* box = new forms::TextBox(&w);
                      box->setObjectName(QStringLiteral("caixa"));
                      box->setEnterAction(std::move(action));
                      w.setCentralWidget(box);
                  },
                  [](QMainWindow& w) {
                      // The key is sent straight to the box, so the case does not depend on which
                      // widget has the focus.
                      QTest::keyClick(w.findChild<QWidget*>(QStringLiteral("caixa")), Qt::Key_Return);
                  }},
        GuardCase{"BrowseDoubleClick",
                  [](QMainWindow& w, std::function<void()> action) {
                      auto* browse = new forms::DataBrowse(&w);
                      browse->setObjectName(QStringLiteral("browse"));
                      browse->setDoubleClickAction(std::move(action));
                      browse->setColumns(
                          {forms::BrowseColumn{QStringLiteral("Nome"), 200, Qt::AlignLeft, "NOME", {}, {}}});
                      w.setCentralWidget(browse);
                      browse->resize(300, 200);
                      // Five records put rows under the pointer. The trigger double-clicks at (20,
                      // 10) of the viewport, which lies inside the single column of 200 pixels.
                      browse->setSource(std::make_unique<FakeRowSource>(makeRecords(5)));
                  },
                  [](QMainWindow& w) {
                      auto* browse = w.findChild<forms::DataBrowse*>(QStringLiteral("browse"));
                      QTest::mouseDClick(browse->viewport(), Qt::LeftButton, {}, QPoint(20, 10));
                  }},
        GuardCase{"Timer",
                  [](QMainWindow& w, std::function<void()> action) {
                      auto* timer = new QTimer(&w);
                      timer->setObjectName(QStringLiteral("relogio"));
                      // With an interval of 0 a repeating timer would fire many times in the 50 ms
                      // wait and break the count of one run per trigger. Single shot gives one run
                      // for each start().
                      timer->setSingleShot(true);
                      timer->setInterval(0);
                      forms::onTimeout(timer, std::move(action));
                  },
                  [](QMainWindow& w) {
                      w.findChild<QTimer*>(QStringLiteral("relogio"))->start();
                      waitForRuns(50);
                  }},
        GuardCase{"CloseRequest",
                  [](QMainWindow& w, std::function<void()> action) {
                      // QWidget::close() sends a close event to a child widget too, so the window
                      // under test can sit inside the main one. The trigger expects false both
                      // times: a routine that throws still leaves the window open.
                      w.setCentralWidget(new LeavingWindow(std::move(action), &w));
                  },
                  [](QMainWindow& w) { EXPECT_FALSE(w.findChild<LeavingWindow*>()->close()); }},
        GuardCase{"RunLater", [](QMainWindow&, std::function<void()> action) { g_later = std::move(action); },
                  [](QMainWindow& w) {
                      forms::runLater(0, &w, g_later);
                      waitForRuns(50);
                  }}),
    [](const ::testing::TestParamInfo<GuardCase>& param) { return std::string(param.param.name); });

TEST(Guarded, AReleasedWindowLetsACloseRequestPassWithoutItsRoutine) {
    int runs = 0;
    QWidget main;
    // Owned by main, which deletes it at the end of the test; the raw pointer stays valid across
    // both close() calls because closing only hides it.
    auto* w = new LeavingWindow([&runs] { ++runs; }, &main);
    EXPECT_FALSE(w->close());
    EXPECT_EQ(runs, 1);
    forms::releaseWindow(w);
    // The release makes the difference: the same call that was refused above is now accepted, and
    // runs stays at 1.
    EXPECT_TRUE(w->close());
    EXPECT_EQ(runs, 1);
}

TEST(Guarded, AnyExceptionIsDescribedAndAnUnknownOneNamedAsSuch) {
    std::vector<QString> errors;
    const forms::ScopedErrorHandler handler([&](const QString& error) { errors.push_back(error); });
    // guarded() only wraps the action; the second pair of parentheses runs it. A std::exception is
    // reported by its what() text, a thrown int has none and gets the fixed text, and the action
    // that returns normally adds nothing, so two errors come from three calls.
    forms::guarded([] { throw std::runtime_error("falha"); })();
    forms::guarded([] { throw 42; })();
    forms::guarded([] {})();
    EXPECT_EQ(errors, (std::vector<QString>{QStringLiteral("falha"), QStringLiteral("Erro desconhecido")}));
    // An empty function wrapped is still empty, so code that tests whether an action was given
    // keeps working after the wrapping.
    EXPECT_FALSE(forms::guarded({})) << "no action stays no action";
}

TEST(Guarded, AHandlerGoesBackToThePreviousOneWhenItsScopeEnds) {
    std::vector<QString> outer;
    std::vector<QString> inner;
    const forms::ScopedErrorHandler first([&](const QString& error) { outer.push_back(error); });
    {
        // Takes over from first until the brace closes. One error is raised inside the block and
        // one after it, so a count of one in each vector shows that neither handler saw the
        // other's error.
        const forms::ScopedErrorHandler second([&](const QString& error) { inner.push_back(error); });
        forms::guarded(throwStoreError)();
    }
    forms::guarded(throwStoreError)();
    EXPECT_EQ(inner.size(), 1u);
    EXPECT_EQ(outer.size(), 1u);
}

TEST(Guarded, WithoutAHandlerTheProgramEndsWithCodeOne) {
    std::vector<int> ended;
    // No error handler is set in this test, so the failure goes to the end of the program. The
    // hook receives the exit code in its place, which lets the test process carry on and compare
    // it.
    const forms::ScopedEndProgramHook endHook([&](int code) { ended.push_back(code); });
    forms::guarded(throwStoreError)();
    EXPECT_EQ(ended, std::vector<int>{1});
}

}  // namespace
