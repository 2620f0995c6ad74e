// Keys, clicks and close requests that arrive while the program waits on a call (a postal-code lookup,
// the contact search's scan, the appointments report written into a PDF file, the phone list's pages
// being recorded, a save waiting for another program's lock) start nothing, also after the window of the wait
// or the main window was minimised and brought back: no box, no window, no end of the program; afterwards the
// program answers as before.
#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <map>

#include "app/main_window_actions.h"
#include "forms/busy.h"
#include "forms/date_box.h"
#include "forms/form_registry.h"
#include "forms/print_job.h"
#include "forms/printer_choice.h"
#include "forms/text_box.h"
#include "store/workspace.h"
#include "support/gui_driving.h"
#include "support/open_tables.h"
#include "support/other_workstation.h"
#include "support/pdf_support.h"
#include "support/test_http_server.h"
#include "whole_program.h"

namespace {

using testing_support::child;
using testing_support::whenWindow;

// The letters a person can press with Alt in a window: its buttons' and its menus' '&' letters.
QList<QChar> altLetters(QWidget* window) {
    QList<QChar> letters;
    auto add = [&letters](const QString& caption) {
        const auto at = caption.indexOf(QLatin1Char('&'));
        if (at >= 0 && at + 1 < caption.size() && !letters.contains(caption[at + 1].toLower())) {
            letters << caption[at + 1].toLower();
        }
    };
    for (const QAbstractButton* b : window->findChildren<QAbstractButton*>()) {
        add(b->text());
    }
    if (const auto* bar = window->findChild<QMenuBar*>()) {
        for (const QAction* menu : bar->actions()) {
            add(menu->text());
        }
    }
    return letters;
}

// What a person does to a window while the program waits: Esc, Enter, every Alt letter, and the
// desktop's close request.
void knockOn(QWidget* window) {
    if (window == nullptr || !window->isVisible()) {
        return;
    }
    testing_support::activate(window);
    QPointer<QWidget> target = window->focusWidget() ? window->focusWidget() : window;
    QTest::keyClick(target, Qt::Key_Escape);
    if (target) {
        QTest::keyClick(target, Qt::Key_Return);
    }
    for (const QChar letter : altLetters(window)) {
        if (target) {
            QTest::keyClick(target, letter.toLatin1(), Qt::AltModifier);
        }
    }
    if (window->isVisible()) {
        testing_support::desktopCloseRequest(window);
    }
}

class InputDuringWaits : public app_test::WholeProgram {
  protected:
    // Knocks once, during the next wait, on the waiting window and the main window, and presses
    // `again` a second time; notes the boxes and windows the knock brought; then runs `after`.
    void knockDuringTheWait(QWidget* waiting, QAbstractButton* again, std::function<void()> after = {}) {
        auto* timer = new QTimer(waiting);
        QObject::connect(
            timer, &QTimer::timeout, timer,
            [this, timer, waiting = QPointer<QWidget>(waiting), again = QPointer<QAbstractButton>(again),
             after = std::move(after)] {
                if (!forms::BusyWindows::active()) {
                    return;
                }
                timer->stop();
                const std::size_t boxes = m_boxes.seen.size();
                knockOn(waiting);
                knockOn(m_window);
                // Windows brought back from the task bar are still the wait's, not its own.
                for (QWidget* w : {static_cast<QWidget*>(waiting), static_cast<QWidget*>(m_window)}) {
                    if (w != nullptr && w->isVisible()) {
                        testing_support::minimiseAndRestore(w);
                    }
                    knockOn(waiting);
                    knockOn(m_window);
                }
                if (again) {
                    QTest::mouseClick(again, Qt::LeftButton);
                }
                m_knocked = true;
                m_boxesFromTheKnock = m_boxes.texts().mid(static_cast<qsizetype>(boxes));
                m_waitingWindowStayed = waiting != nullptr && waiting->isVisible();
                m_endedDuringTheWait = !m_ended.empty();
                m_waitCursor = QApplication::overrideCursor() != nullptr;
                if (after) {
                    after();
                }
            });
        timer->start(0);
    }

    // Every window of a kind once at most, and none left disabled.
    void expectWindowsSound() {
        std::map<QString, int> kinds;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->isVisible() && w->objectName().startsWith(QLatin1String("janela"))) {
                ++kinds[w->objectName()];
                EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString() << " left disabled";
            }
        }
        for (const auto& [name, count] : kinds) {
            EXPECT_EQ(count, 1) << name.toStdString();
        }
    }

    // The exit question still takes the keyboard of the main window ("Não" keeps the program).
    void expectTheProgramStillAnswers() {
        ASSERT_TRUE(m_window);
        m_boxes.seen.clear();
        m_boxes.answers.push_back(forms::MsgResult::No);
        testing_support::key(m_window, Qt::Key_Escape);
        ASSERT_EQ(m_boxes.seen.size(), 1U);
        EXPECT_TRUE(m_boxes.seen[0].text.startsWith(QStringLiteral("Confirma a saída do sistema?")));
        EXPECT_TRUE(m_ended.empty());
    }

    bool m_knocked = false;
    QStringList m_boxesFromTheKnock;
    bool m_waitingWindowStayed = false;
    bool m_endedDuringTheWait = false;
    bool m_waitCursor = false;
};

struct WaitCase {
    const char* name;
    // Opens the window of the wait as a person would, arms the knock and starts the wait; leaves the
    // window again once the wait has ended.
    std::function<void(InputDuringWaits&)> run;
    store::RecNo contactsSaved = 0;  // by the action that waited
};

class EveryWait : public InputDuringWaits, public ::testing::WithParamInterface<WaitCase> {
  public:
    using InputDuringWaits::dataFile;
    using InputDuringWaits::knockDuringTheWait;
    using InputDuringWaits::m_window;
    QString m_pdf;
};

// A new contact saved through the editor while another program holds `held` (a file of the data
// folder) on its lock byte, which it lets go once the knock is over: the editor stays open, cleared
// for the next contact, and the contact is saved once.
void saveContactWhileHeld(EveryWait& self, const char* held) {
    whenWindow(QStringLiteral("janelaedcontato"), [&](QWidget* editor) {
        auto* name = child<forms::TextBox>(editor, "txnome");
        testing_support::type(name, QStringLiteral("CARLOS"));
        testing_support::OtherWorkstation other(self.dataFile(QString::fromLatin1(held)).toStdString(), 0,
                                                testing_support::OtherWorkstation::Hold::LockByte);
        ASSERT_TRUE(other.locked());
        auto* grava = child<QToolButton>(editor, "botaograva");
        self.knockDuringTheWait(editor, grava, [&other] { other.release(); });
        const QPointer<QWidget> alive = editor;
        QTest::mouseClick(grava, Qt::LeftButton);
        ASSERT_TRUE(alive) << "the editor left during the wait";
        EXPECT_TRUE(name->text().isEmpty()) << "cleared for the next contact";
        forms::releaseWindow(editor);
    });
    QTest::mouseClick(child<QToolButton>(self.m_window, "botaonovo"), Qt::LeftButton);
    store::WorkArea& agenda = store::workspace().get("agenda");
    EXPECT_TRUE(agenda.seek("CARLOS"));
    agenda.skip();
    EXPECT_TRUE(agenda.eof() || agenda.getC("un_nometel").rfind("CARLOS", 0) != 0) << "saved twice";
}

void PrintTo(const WaitCase& c, std::ostream* os) {
    *os << c.name;
}

const WaitCase kWaits[] = {
    {"PostalCodeLookup",
     [](InputDuringWaits& t) {
         testsupport::TestHttpServer slow([](testsupport::Connection& c) {
             if (c.pause(std::chrono::milliseconds(1200))) {
                 c.send(testsupport::TestHttpServer::withLength(
                     "cep:1|logradouro:Rua Lenta|complemento:|bairro:B|localidade:C|uf:SP|ibge:1"));
             }
         });
         const testsupport::ScopedCepHost host(slow.host());
         auto& self = static_cast<EveryWait&>(t);
         whenWindow(QStringLiteral("janelaedcontato"), [&](QWidget* editor) {
             testing_support::retype(child<forms::TextBox>(editor, "txcep"), QStringLiteral("01001007"));
             auto* busca = child<QPushButton>(editor, "btpesqcep");
             self.knockDuringTheWait(editor, busca);
             const QPointer<QWidget> alive = editor;
             QTest::mouseClick(busca, Qt::LeftButton);
             ASSERT_TRUE(alive) << "the editor left during the lookup";
             EXPECT_EQ(slow.requests().size(), 1U) << "the second press asked nothing";
             EXPECT_EQ(child<forms::TextBox>(editor, "txendereco")->text(), QStringLiteral("RUA LENTA"));
             forms::releaseWindow(editor);
         });
         QTest::mouseClick(child<QToolButton>(self.m_window, "botaonovo"), Qt::LeftButton);
     }},
    {"ContactSearchScan",
     [](InputDuringWaits& t) {
         auto& self = static_cast<EveryWait&>(t);
         whenWindow(QStringLiteral("janelapesquisa"), [&](QWidget* search) {
             auto* text = testing_support::child<forms::TextBox>(search, "txnomepe");
             testing_support::type(text, QStringLiteral("NADA"));
             self.knockDuringTheWait(search, nullptr);
             QTest::keyClick(text, Qt::Key_Return);
         });
         QTest::mouseClick(child<QToolButton>(self.m_window, "botaopesquisa"), Qt::LeftButton);
     }},
    {"AppointmentsReportIntoAPdfFile",
     [](InputDuringWaits& t) {
         auto& self = static_cast<EveryWait&>(t);
         forms::ScriptedPrinterChoice choice;
         self.m_pdf = QDir(QDir::tempPath()).filePath(QStringLiteral("AGENDAMENTO.pdf"));
         choice.answers.push_back(forms::ChosenPrinter{forms::pdfPrinterName(), self.m_pdf});
         QTest::mouseClick(child<QToolButton>(self.m_window, "botaoagendar"), Qt::LeftButton);
         QWidget* list = forms::findWindow(QStringLiteral("janelaagendamento"));
         ASSERT_NE(list, nullptr);
         QTest::mouseClick(child<QToolButton>(list, "botaoimprime"), Qt::LeftButton);
         QPointer<QWidget> report = forms::findWindow(QStringLiteral("janelaimprimeagendamento"));
         ASSERT_NE(report, nullptr);
         testing_support::retype(child<forms::DateBox>(report, "txdatainicial"), QStringLiteral("01122026"));
         testing_support::retype(child<forms::DateBox>(report, "txdatafinal"), QStringLiteral("31122026"));
         child<QCheckBox>(report, "txvisualizar")->setChecked(false);
         auto* imprime = child<QToolButton>(report, "botaoimprime");
         self.knockDuringTheWait(report, imprime);
         QTest::mouseClick(imprime, Qt::LeftButton);
         EXPECT_EQ(choice.asked, 1) << "the second press started no second run";
         EXPECT_TRUE(pdf_support::text(self.m_pdf).contains(QStringLiteral("TOTAL"))) << "the file is whole";
         for (const char* name : {"janelaimprimeagendamento", "janelaagendamento"}) {
             if (QWidget* w = forms::findWindow(QString::fromLatin1(name))) {
                 forms::releaseWindow(w);
             }
         }
     }},
    {"PhoneListPageRecording",
     [](InputDuringWaits& t) {
         auto& self = static_cast<EveryWait&>(t);
         forms::ScriptedPrinterChoice choice;
         choice.answers.push_back(forms::ChosenPrinter{QStringLiteral("Laser"), {}});
         forms::RecordedPrints prints;
         auto* imprime = child<QToolButton>(self.m_window, "botaoimprime");
         self.knockDuringTheWait(self.m_window, imprime);
         QTest::mouseClick(imprime, Qt::LeftButton);
         EXPECT_EQ(choice.asked, 1) << "the second press started no second list";
         ASSERT_EQ(prints.jobs.size(), 1U);
         ASSERT_TRUE(prints.jobs[0].ended);
         ASSERT_FALSE(prints.jobs[0].pages.empty());
         QStringList last;
         for (const forms::PrintedText& text : prints.jobs[0].pages.back().texts) {
             last << text.text;
         }
         EXPECT_TRUE(last.contains(QStringLiteral("Quantidade de Contatos"))) << "the list is whole";
         EXPECT_TRUE(last.contains(QStringLiteral("2")));
     }},
    {"ContactSaveWaitingForAnotherProgramsAppendLock",
     [](InputDuringWaits& t) { saveContactWhileHeld(static_cast<EveryWait&>(t), "agenda.DBF"); }, 1},
    {"ContactSaveWaitingForAnotherProgramsIndexLock",
     [](InputDuringWaits& t) { saveContactWhileHeld(static_cast<EveryWait&>(t), "agenda1.NTX"); }, 1},
};

TEST_P(EveryWait, InputDuringTheWaitStartsNothingAndTheProgramAnswersAfterwards) {
    const store::RecNo contacts = store::workspace().get("agenda").recCount();
    const store::RecNo appointments = store::workspace().get("agendar").recCount();

    GetParam().run(*this);
    QApplication::processEvents();

    EXPECT_TRUE(m_knocked) << "the wait ended before the knock";
    EXPECT_TRUE(m_boxesFromTheKnock.isEmpty()) << m_boxesFromTheKnock.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(m_waitingWindowStayed) << "the window of the wait left during it";
    EXPECT_FALSE(m_endedDuringTheWait);
    EXPECT_TRUE(m_waitCursor);
    EXPECT_TRUE(m_ended.empty());
    expectWindowsSound();
    EXPECT_EQ(store::workspace().get("agenda").recCount(), contacts + GetParam().contactsSaved);
    EXPECT_EQ(store::workspace().get("agendar").recCount(), appointments);
    expectTheProgramStillAnswers();
}

INSTANTIATE_TEST_SUITE_P(Waits, EveryWait, ::testing::ValuesIn(kWaits),
                         [](const ::testing::TestParamInfo<WaitCase>& p) {
                             return std::string(p.param.name);
                         });

}  // namespace

namespace {

// An end of the program asked from outside (as the termination signal asks it) while the search's
// answer is up: it is not held for a wait, since the wait ended with the scan.
struct OutsideEnd {
    bool ranAtOnce = false;
    bool waitCursor = false;
    void ask() {
        bool ran = false;
        forms::BusyWindows::whenIdle([&ran] { ran = true; });
        ranAtOnce = ran;
        waitCursor = QApplication::overrideCursor() != nullptr;
    }
};

class AnswerAsking : public forms::MessageBoxHandler {
  public:
    explicit AnswerAsking(OutsideEnd& end) : m_end(end) {}
    forms::MsgResult answer(const forms::MessageRequest& request) override {
        m_end.ask();
        return forms::defaultAnswer(request);
    }

  private:
    OutsideEnd& m_end;
};

TEST_F(InputDuringWaits, AnEndAskedFromOutsideWhileTheSearchAnswersIsNotHeldBack) {
    struct Case {
        const char* typed;
        const char* answer;  // the result window, or the no-hit box
    } cases[] = {{"ANA", "janelaconsulta"}, {"NADA", "box"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        OutsideEnd end;
        AnswerAsking boxes(end);
        const forms::ScopedMessageBoxHandler installed(boxes);
        auto result = whenWindow(QStringLiteral("janelaconsulta"), [&end](QWidget* w) {
            end.ask();
            QTest::keyClick(w, Qt::Key_Escape);
        });
        whenWindow(QStringLiteral("janelapesquisa"), [&c](QWidget* search) {
            auto* text = testing_support::child<forms::TextBox>(search, "txnomepe");
            testing_support::type(text, QString::fromLatin1(c.typed));
            QTest::keyClick(text, Qt::Key_Return);
        });
        auto view = whenWindow(QStringLiteral("janelaconscontato"),
                               [](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); });
        QTest::mouseClick(child<QToolButton>("botaopesquisa"), Qt::LeftButton);
        delete result.data();
        delete view.data();
        EXPECT_TRUE(end.ranAtOnce) << c.answer;
        EXPECT_FALSE(end.waitCursor) << c.answer;
    }
}

}  // namespace
