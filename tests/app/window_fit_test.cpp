// Every window the program can open, opened as a person would on the two screens the program is
// used on: every control lies inside its window and no label cuts its text.
//
// To add a window: one row in kWindows below, naming the window as the form registry knows it and
// the way to open it (a main-window button, a menu item, or a routine); when it is reached through
// other windows, list them in `through` with what a person does in each.
#include <gtest/gtest.h>
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <map>
#include <ostream>
#include <vector>

#include "app/main_window_actions.h"
#include "forms/form_registry.h"
#include "forms/text_box.h"
#include "globals/globals.h"
#include "shell/main_window_contents.h"
#include "shell/notices.h"
#include "support/gui_driving.h"
#include "support/open_tables.h"
#include "support/window_fit.h"

namespace {

using testing_support::layoutFaults;

// What a person does in a window on the way to the one checked.
struct Step {
    const char* window;
    std::function<void(QWidget*)> act;
};

struct WindowCase {
    const char* name;    // the test's name
    const char* window;  // the window's name in the form registry
    std::function<void(QWidget* mainWindow)> open;
    std::vector<Step> through;
};

// Presses a tool button of the main window.
std::function<void(QWidget*)> button(const char* name) {
    return [name](QWidget* main) {
        auto* b = main->findChild<QToolButton*>(QString::fromLatin1(name));
        ASSERT_NE(b, nullptr) << name;
        b->click();
    };
}

// Chooses a menu item of the main window.
std::function<void(QWidget*)> menuItem(const char* name) {
    return [name](QWidget* main) {
        auto* item = main->findChild<QAction*>(QString::fromLatin1(name));
        ASSERT_NE(item, nullptr) << name;
        item->trigger();
    };
}

// Types text into a box of the window and presses Enter there.
std::function<void(QWidget*)> typeAndEnter(const char* box, const char* text) {
    return [box, text](QWidget* w) {
        auto* b = w->findChild<forms::TextBox*>(QString::fromLatin1(box));
        ASSERT_NE(b, nullptr) << box;
        testing_support::type(b, QString::fromLatin1(text));
        QTest::keyClick(b, Qt::Key_Return);
    };
}

const std::vector<WindowCase>& windows() {
    static const std::vector<WindowCase> kWindows{
        {"MainWindow", "janelaagenda", {}, {}},
        {"ContactEditorNew", "janelaedcontato", button("botaonovo"), {}},
        {"ContactEditorChange", "janelaedcontato", button("botaoedita"), {}},
        {"ContactView", "janelaconscontato", button("botaoconsulta"), {}},
        {"ContactSearch", "janelapesquisa", button("botaopesquisa"), {}},
        {"SearchResult",
         "janelaconsulta",
         button("botaopesquisa"),
         {{"janelapesquisa", typeAndEnter("txnomepe", "a")}}},
        {"PrinterChoice", "janelaimpressora", button("botaoimprime"), {}},
        {"ReceivedMessages", "janelarecados", button("botaorecado"), {}},
        {"DeliveredMessages", "janelarecadosentregue", button("botaorecadoe"), {}},
        {"Appointments", "janelaagendamento", button("botaoagendar"), {}},
        {"AppointmentsFromTheMenu", "janelaagendamento", menuItem("cadagendamento"), {}},
        {"AppointmentEditor",
         "janelaedagendamento",
         button("botaoagendar"),
         {{"janelaagendamento", button("botaonovo")}}},
        {"AppointmentsReport",
         "janelaimprimeagendamento",
         button("botaoagendar"),
         {{"janelaagendamento", button("botaoimprime")}}},
        {"Reorganisation", "janelareorganiza", menuItem("ajreorganizacao"), {}},
        {"Configuration", "janelaconfigagenda", menuItem("ajconfiguracao"), {}},
        {"About", "janelasobre", menuItem("ajsobre"), {}},
    };
    return kWindows;
}

// The shown windows other than the main window.
std::vector<QPointer<QWidget>> otherWindows(const QWidget* main) {
    std::vector<QPointer<QWidget>> others;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w != main && w->isVisible() && w->objectName().startsWith(QLatin1String("janela"))) {
            others.emplace_back(w);
        }
    }
    return others;
}

struct Screen {
    const char* name;
    int width;
    int height;
};

void PrintTo(const Screen& screen, std::ostream* os) {
    *os << screen.name;
}

constexpr Screen kScreens[] = {{"1024By768", 1024, 768}, {"1280By1024", 1280, 1024}};

class WindowFit : public testing_support::OpenTables,
                  public ::testing::WithParamInterface<std::tuple<std::size_t, Screen>> {
  protected:
    void TearDown() override {
        shell::mainWindowActions() = {};
        OpenTables::TearDown();
    }
};

TEST_P(WindowFit, EveryControlLiesInsideItsWindowAndNoLabelCutsItsText) {
    const WindowCase& c = windows()[std::get<0>(GetParam())];
    const Screen screen = std::get<1>(GetParam());
    // As AMBIENTE sets them from the screen.
    environment::LJANELA = screen.width;
    environment::AJANELA = screen.height - 20;
    addContact("ANA MARIA", "(11) 90000-0001");
    addContact("BRUNO", "(11) 90000-0002");
    addMessage("20261216", "10:00");
    addAppointment("20261216", "15:00", 1);
    app::plugMainWindowActions();
    QWidget* main = buildWindow();
    shell::WN_BUSCARECADO();
    shell::WN_BUSCAAGENDA();
    // Maximised on the screen under a title bar.
    main->resize(screen.width, screen.height - 30);
    QApplication::processEvents();

    bool checked = false;
    std::vector<std::size_t> passed(c.through.size(), 0);
    std::map<const QWidget*, int> closeTries;
    QTimer driver;
    QObject::connect(&driver, &QTimer::timeout, [&] {
        if (!checked) {
            if (QWidget* w = testing_support::openWindow(QString::fromLatin1(c.window))) {
                checked = true;
                const QStringList faults = layoutFaults(w);
                EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
                return;
            }
            for (std::size_t i = 0; i < c.through.size(); ++i) {
                QWidget* w = testing_support::openWindow(QString::fromLatin1(c.through[i].window));
                if (w != nullptr && passed[i] == 0) {
                    passed[i] = 1;
                    // Later, so that the driver goes on watching the windows this one opens.
                    QTimer::singleShot(0, w, [act = c.through[i].act, w] { act(w); });
                    return;
                }
            }
            return;
        }
        // Checked: every window opened on the way is closed again, as its close box would. A window
        // that refuses while another is open over it goes at a later turn; one without a close box
        // (it takes no close request) is released, as the release of all windows would.
        std::vector<QPointer<QWidget>> others;
        if (QWidget* modal = QApplication::activeModalWidget()) {
            others.emplace_back(modal);
        } else {
            others = otherWindows(main);
        }
        for (const QPointer<QWidget>& other : others) {
            const int tries = ++closeTries[other.data()];
            QTimer::singleShot(0, other, [other, tries] {
                if (other && tries > 10) {
                    forms::releaseWindow(other);
                } else if (other) {
                    other->close();
                }
            });
        }
    });
    driver.start(20);
    if (c.open) {
        c.open(main);
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return checked && otherWindows(main).empty(); }, 15000));
    driver.stop();
    EXPECT_TRUE(checked) << c.window << " did not open";
}

std::string caseName(const ::testing::TestParamInfo<WindowFit::ParamType>& p) {
    return std::string(windows()[std::get<0>(p.param)].name) + "At" + std::get<1>(p.param).name;
}

std::vector<std::size_t> allWindows() {
    std::vector<std::size_t> all(windows().size());
    for (std::size_t i = 0; i < all.size(); ++i) {
        all[i] = i;
    }
    return all;
}

INSTANTIATE_TEST_SUITE_P(Windows, WindowFit,
                         ::testing::Combine(::testing::ValuesIn(allWindows()), ::testing::ValuesIn(kScreens)),
                         caseName);

}  // namespace
