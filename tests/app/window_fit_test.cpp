// Every window the program can open, opened as a person would on the two screens the program is
// used on: every control lies inside its window and no label cuts its text; the keyboard is in the
// window just opened, on the control named, which shows a focus mark, and once the window is left by
// its own way out it is back in the window the person returns to.
//
// To add a window: one row in kWindows below, naming the window as the form registry knows it and
// the way to open it (a main-window button, a menu item, or a routine); when it is reached through
// other windows, list them in `through` with what a person does in each. Name where the keyboard is
// once it opens ("window/control", the active window and the widget with the focus), its way out
// (`leave`, with what a person does in the windows that way out leads to) and where the keyboard is
// afterwards.
#include <gtest/gtest.h>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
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

using testing_support::child;
using testing_support::layoutFaults;

// What a person does in a window on the way to the one checked, or on the way out of it.
struct Step {
    const char* window;
    std::function<void(QWidget*)> act;
};

struct WindowCase {
    const char* name;    // the test's name
    const char* window;  // the window's name in the form registry
    std::function<void(QWidget* mainWindow)> open = {};
    std::vector<Step> through = {};
    const char* opened = nullptr;  // where the keyboard is once the window is open: "window/control"
    // That control shows a focus mark; Qt's print preview gives the keyboard to its page area, which
    // draws none.
    bool marked = true;
    // Typed straight after the window opens, and what the control with the focus then reads.
    const char* typed = nullptr;
    const char* reads = nullptr;
    std::vector<Step> leave = {};  // the window's own way out, then what it leads to, in order
    const char* box = nullptr;     // the message box the way out shows (answered as a person would)
    const char* back = nullptr;    // where the keyboard is once the way out is over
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

// Clicks a button of the window with the mouse.
std::function<void(QWidget*)> click(const char* name) {
    return [name](QWidget* w) {
        if (QWidget* b = child(w, name)) {
            QTest::mouseClick(b, Qt::LeftButton);
        }
    };
}

// Presses a key where the window has the focus.
std::function<void(QWidget*)> press(Qt::Key key) {
    return [key](QWidget* w) { QTest::keyClick(w->focusWidget() ? w->focusWidget() : w, key); };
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

// The appointments report's selection as a person makes it: the period typed into the date boxes,
// Tab between them, the preview ticked when wanted, then "Imprime".
Step reportSelection(bool preview) {
    return {"janelaimprimeagendamento", [preview](QWidget* report) {
                QWidget* start = child(report, "txdatainicial");
                QWidget* end = child(report, "txdatafinal");
                ASSERT_TRUE(start != nullptr && end != nullptr);
                testing_support::retype(start, QStringLiteral("01122026"));
                QTest::keyClick(start, Qt::Key_Tab);
                testing_support::retype(end, QStringLiteral("31122026"));
                if (preview) {
                    QTest::mouseClick(child(report, "txvisualizar"), Qt::LeftButton);
                }
                QTest::mouseClick(child(report, "botaoimprime"), Qt::LeftButton);
            }};
}

// The printer-choice box: the PDF file's row, a file of the test's temporary folder, OK.
void choosePdfFile(QWidget* box) {
    auto* list = qobject_cast<QListWidget*>(child(box, "lstimpressoras"));
    ASSERT_NE(list, nullptr);
    QTest::keyClick(list, Qt::Key_End);
    testing_support::retype(child(box, "txarquivopdf"),
                            QDir(QDir::tempPath()).filePath(QStringLiteral("lista")));
    QTest::mouseClick(child(box, "btok"), Qt::LeftButton);
}

const std::vector<WindowCase>& windows() {
    const Step list{"janelaagendamento", click("botaoimprime")};
    static const std::vector<WindowCase> kWindows{
        {.name = "MainWindow", .window = "janelaagenda", .opened = "janelaagenda/browseagenda"},
        {.name = "ContactEditorNew",
         .window = "janelaedcontato",
         .open = button("botaonovo"),
         .opened = "janelaedcontato/txnome",
         .leave = {{"janelaedcontato", press(Qt::Key_Escape)}},
         .back = "janelaagenda/browseagenda"},
        {.name = "ContactEditorChange",
         .window = "janelaedcontato",
         .open = button("botaoedita"),
         .opened = "janelaedcontato/txnome",
         .leave = {{"janelaedcontato", click("botaocance")}},
         .back = "janelaagenda/browseagenda"},
        {.name = "ContactView",
         .window = "janelaconscontato",
         .open = button("botaoconsulta"),
         .opened = "janelaconscontato/",
         .leave = {{"janelaconscontato", press(Qt::Key_Escape)}},
         .back = "janelaagenda/browseagenda"},
        {.name = "ContactSearch",
         .window = "janelapesquisa",
         .open = button("botaopesquisa"),
         .opened = "janelapesquisa/txnomepe",
         .leave = {{"janelapesquisa", press(Qt::Key_Escape)}},
         .back = "janelaagenda/browseagenda"},
        {.name = "ContactSearchWithoutHits",
         .window = "janelapesquisa",
         .open = button("botaopesquisa"),
         .opened = "janelapesquisa/txnomepe",
         .leave = {{"janelapesquisa", typeAndEnter("txnomepe", "NINGUEM")}},
         .box = "Não há Contato que atenda a solicitação.",
         .back = "janelaagenda/browseagenda"},
        {.name = "SearchResult",
         .window = "janelaconsulta",
         .open = button("botaopesquisa"),
         .through = {{"janelapesquisa", typeAndEnter("txnomepe", "a")}},
         .opened = "janelaconsulta/browseconsulta",
         .leave = {{"janelaconsulta", press(Qt::Key_Escape)}, {"janelaconscontato", press(Qt::Key_Escape)}},
         .back = "janelaagenda/browseagenda"},
        {.name = "PrinterChoice",
         .window = "janelaimpressora",
         .open = button("botaoimprime"),
         .opened = "janelaimpressora/lstimpressoras",
         .leave = {{"janelaimpressora", click("btcancela")}},
         .back = "janelaagenda/browseagenda"},
        {.name = "PhoneListPreview",
         .window = "janelavisualiza",
         .open = button("botaoimprime"),
         .through = {{"janelaimpressora", choosePdfFile}},
         .opened = "janelavisualiza/QPrintPreviewWidget",
         .marked = false,
         .leave = {{"janelavisualiza", press(Qt::Key_Escape)}},
         .back = "janelaagenda/browseagenda"},
        {.name = "ReceivedMessages",
         .window = "janelarecados",
         .open = button("botaorecado"),
         .opened = "janelarecados/browserecados",
         .leave = {{"janelarecados", press(Qt::Key_Escape)}},
         .back = "janelaagenda/browseagenda"},
        {.name = "DeliveredMessages",
         .window = "janelarecadosentregue",
         .open = button("botaorecadoe"),
         .opened = "janelarecadosentregue/browserecadosent",
         .leave = {{"janelarecadosentregue", click("botaosaida")}},
         .back = "janelaagenda/browseagenda"},
        {.name = "Appointments",
         .window = "janelaagendamento",
         .open = button("botaoagendar"),
         .opened = "janelaagendamento/browseagendamento",
         .leave = {{"janelaagendamento", press(Qt::Key_Escape)}},
         .back = "janelaagenda/browseagenda"},
        {.name = "AppointmentsFromTheMenu",
         .window = "janelaagendamento",
         .open = menuItem("cadagendamento"),
         .opened = "janelaagendamento/browseagendamento",
         .leave = {{"janelaagendamento", click("botaosaida")}},
         .back = "janelaagenda/browseagenda"},
        {.name = "AppointmentEditor",
         .window = "janelaedagendamento",
         .open = button("botaoagendar"),
         .through = {{"janelaagendamento", click("botaonovo")}},
         .opened = "janelaedagendamento/txdata",
         .leave = {{"janelaedagendamento", press(Qt::Key_Escape)}},
         .back = "janelaagendamento/browseagendamento"},
        {.name = "AppointmentsReport",
         .window = "janelaimprimeagendamento",
         .open = button("botaoagendar"),
         .through = {list},
         .opened = "janelaimprimeagendamento/txdatainicial",
         .typed = "01122026",
         .reads = "01/12/2026",
         .leave = {{"janelaimprimeagendamento", click("botaosaida")}},
         .back = "janelaagendamento/browseagendamento"},
        {.name = "AppointmentsReportPrinterChoice",
         .window = "janelaimpressora",
         .open = button("botaoagendar"),
         .through = {list, reportSelection(false)},
         .opened = "janelaimpressora/lstimpressoras",
         .leave = {{"janelaimpressora", click("btcancela")}},
         .box = "Não há impressora selecionada.",
         .back = "janelaimprimeagendamento/txdatafinal"},
        {.name = "AppointmentsReportIntoAPdfFile",
         .window = "janelaimpressora",
         .open = button("botaoagendar"),
         .through = {list, reportSelection(false)},
         .opened = "janelaimpressora/lstimpressoras",
         .leave = {{"janelaimpressora", choosePdfFile}},
         .back = "janelaimprimeagendamento/txdatafinal"},
        {.name = "AppointmentsReportPreview",
         .window = "janelavisualiza",
         .open = button("botaoagendar"),
         .through = {list, reportSelection(true), {"janelaimpressora", choosePdfFile}},
         .opened = "janelavisualiza/QPrintPreviewWidget",
         .marked = false,
         .leave = {{"janelavisualiza", press(Qt::Key_Escape)}},
         .back = "janelaimprimeagendamento/txvisualizar"},
        {.name = "Reorganisation",
         .window = "janelareorganiza",
         .open = menuItem("ajreorganizacao"),
         .opened = "janelareorganiza/chreorganiza",
         .leave = {{"janelareorganiza", click("botaosaida")}},
         .back = "janelaagenda/browseagenda"},
        {.name = "Configuration",
         .window = "janelaconfigagenda",
         .open = menuItem("ajconfiguracao"),
         .opened = "janelaconfigagenda/txempresa",
         .leave = {{"janelaconfigagenda", click("botaosaida")}},
         .box = "O Sistema será fechado e deve ser reiniciado para assumir as novas configurações.",
         .back = "(none)/"},  // the program ends
        {.name = "About",
         .window = "janelasobre",
         .open = menuItem("ajsobre"),
         .opened = "janelasobre/botaofechasobre",
         .leave = {{"janelasobre", press(Qt::Key_Escape)}},
         .back = "janelaagenda/browseagenda"},
    };
    return kWindows;
}

// Where the keyboard is: the active window's name and the name of the widget with the focus (its
// class when it has none), the widget's own window named too when it lies elsewhere.
QString keyboard() {
    const QWidget* active = QApplication::activeWindow();
    const QWidget* focus = QApplication::focusWidget();
    QString where = active ? active->objectName() : QStringLiteral("(none)");
    where += QLatin1Char('/');
    if (focus != nullptr) {
        if (focus->window() != active) {
            where += focus->window()->objectName() + QLatin1Char(':');
        }
        where += focus->objectName().isEmpty() ? QString::fromLatin1(focus->metaObject()->className())
                                               : focus->objectName();
    }
    return where;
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

TEST_P(WindowFit, EveryControlLiesInsideItsWindowAndTheKeyboardGoesWhereThePersonLooks) {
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

    enum class Phase { Opening, Opened, Leaving, Left, Closing };
    Phase phase = Phase::Opening;
    bool checked = false;
    std::vector<std::size_t> passed(c.through.size(), 0);
    std::size_t left = 0;  // the steps of the way out taken
    // The keyboard is read once it has stayed put for a few turns of the driver.
    QStringList seen;
    const auto settled = [&seen] {
        seen << keyboard();
        constexpr int kTurns = 5;
        return seen.size() >= kTurns && seen.mid(seen.size() - kTurns).count(seen.last()) == kTurns;
    };
    std::map<const QWidget*, int> closeTries;
    QTimer driver;
    QObject::connect(&driver, &QTimer::timeout, [&] {
        switch (phase) {
            case Phase::Opening: {
                if (QWidget* w = testing_support::openWindow(QString::fromLatin1(c.window))) {
                    checked = true;
                    const QStringList faults = layoutFaults(w);
                    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
                    phase = Phase::Opened;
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
            case Phase::Opened:
                if (!settled()) {
                    return;
                }
                EXPECT_EQ(seen.last().toStdString(), c.opened) << "once " << c.window << " opens";
                if (QWidget* focus = QApplication::focusWidget(); focus != nullptr && c.marked) {
                    EXPECT_TRUE(testing_support::focusMarkShown(focus))
                        << "no focus mark on " << c.opened << " once " << c.window << " opens";
                }
                seen.clear();
                phase = c.leave.empty() ? Phase::Closing : Phase::Leaving;
                if (c.typed != nullptr) {
                    QWidget* focus = QApplication::focusWidget();
                    ASSERT_NE(focus, nullptr);
                    testing_support::type(focus, QString::fromLatin1(c.typed));
                    auto* box = qobject_cast<QLineEdit*>(focus);
                    ASSERT_NE(box, nullptr) << "the focus is in no box";
                    EXPECT_EQ(box->text().toStdString(), c.reads) << c.typed << " typed at once";
                }
                return;
            case Phase::Leaving: {
                if (left < c.leave.size()) {
                    if (QWidget* w = testing_support::openWindow(QString::fromLatin1(c.leave[left].window))) {
                        QTimer::singleShot(0, w, [act = c.leave[left].act, w] { act(w); });
                        ++left;
                    }
                    return;
                }
                const bool gone =
                    testing_support::openWindow(QString::fromLatin1(c.window)) == nullptr &&
                    std::none_of(c.leave.begin(), c.leave.end(), [](const Step& s) {
                        return testing_support::openWindow(QString::fromLatin1(s.window)) != nullptr;
                    });
                if (gone) {
                    phase = Phase::Left;
                }
                return;
            }
            case Phase::Left:
                if (!settled()) {
                    return;
                }
                EXPECT_EQ(seen.last().toStdString(), c.back) << "once " << c.window << " is left";
                if (c.box != nullptr) {
                    EXPECT_TRUE(m_boxes.texts().contains(QString::fromUtf8(c.box)))
                        << m_boxes.texts().join(QLatin1Char('|')).toStdString();
                }
                phase = Phase::Closing;
                return;
            case Phase::Closing:
                break;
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
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return phase == Phase::Closing && otherWindows(main).empty(); }, 15000));
    driver.stop();
    EXPECT_TRUE(checked) << c.window << " did not open";
    EXPECT_EQ(left, c.leave.size()) << "the way out of " << c.window << " was not taken";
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
