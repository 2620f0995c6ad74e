/*
 * Drives the report's selection window by keyboard and mouse over a real table in a temporary
 * directory and checks what comes out of the print run. Records are written through a work area of
 * their own, read by the report through the shared "agendar", and end up either in RecordedPrints,
 * page by page, or in a PDF file that is read back as words. Message boxes, the choice of printer
 * and the clock are scripted; a run takes its printer from a queue of answers, which must be
 * filled before the button is pressed. Besides the pages, the tests check that a run or a refusal
 * leaves the order and position of "agendar" as they were.
 */
#include <gtest/gtest.h>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <utility>

#include "appointments/editor.h"
#include "appointments/list_window.h"
#include "appointments/report_print.h"
#include "appointments/report_window.h"
#include "environment/table_layouts.h"
#include "forms/combo_box.h"
#include "forms/data_browse.h"
#include "forms/date_box.h"
#include "forms/form_registry.h"
#include "forms/message_box.h"
#include "forms/message_pump.h"
#include "forms/print_document.h"
#include "forms/print_job.h"
#include "forms/printer_choice.h"
#include "forms/work_area_source.h"
#include "globals/globals.h"
#include "platform/clock.h"
#include "platform/codepage.h"
#include "store/workspace.h"
#include "support/desktop_globals.h"
#include "support/gui_driving.h"
#include "support/pdf_support.h"

namespace {

using forms::RecordedPrints;

const QString kWindow = QStringLiteral("janelaimprimeagendamento");

// Written as a braced list in the tests, so the order of the members matters. Only date and client
// must be given; the defaults make an open appointment of kind 1 without a call. The pointers are
// borrowed, so their texts must live until add has returned.
struct Appointment {
    const char* data;  // yyyymmdd or ""
    const char* cliente;
    int situacao = 1;
    const char* dataliga = "";
    const char* assunto = "";
    int tipo = 1;
    const char* hora = "09:00";
    const char* nomefunc = "JOANA";
    const char* horaliga = "10:30";
};

// Gives each test an empty table with its indexes, one printer to choose and a fixed day. The
// directory is declared first and therefore removed last, after the scripted helpers are gone; the
// tables in it are closed in TearDown.
class ReportTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        testing_support::setDesktopGlobals();
        // Codes in the table count from 1: kind 2 is printed as "Ligação" and situation 2 as
        // "Concluído".
        environment::VETAGENDA = {QStringLiteral("Agendamento"), QStringLiteral("Ligação")};
        environment::VETSITUACAO = {QStringLiteral("Aberto"), QStringLiteral("Concluído")};
        const auto& layout = environment::sharedTable("agendar");
        m_table = m_dir.filePath(QStringLiteral("agencli.DBF")).toStdString();
        ASSERT_TRUE(store::createTable(m_table, layout.fields));
        store::WorkArea* area = store::workspace().use("agendar", m_table, store::OpenMode::Shared);
        ASSERT_NE(area, nullptr);
        for (const auto& index : layout.indexes) {
            const std::string path = m_dir.filePath(QString::fromLatin1(index.file)).toStdString();
            area->createIndex(path, index.key);
            m_indexes.push_back(path);
        }
        area->setIndex(m_indexes);
        // Order 1 goes by appointment date. The tests check that it is in force again after a run,
        // also when the report went by call date.
        area->setOrder(1);
        // Enough for one run. A test that prints twice supplies another answer, and an emptied
        // queue stands for a cancelled choice.
        m_choice.answers.push_back(forms::ChosenPrinter{QStringLiteral("Laser"), {}});
    }

    void TearDown() override {
        // The windows show records of "agendar", so they go before the tables are closed.
        // Releasing them here also keeps a window left open by a failed test from reaching the
        // next one.
        for (const char* name : {"janelaimprimeagendamento", "janelaedagendamento", "janelaagendamento"}) {
            if (QWidget* w = forms::findWindow(QString::fromLatin1(name))) {
                forms::releaseWindow(w);
            }
        }
        store::workspace().closeAll();
        QCoreApplication::processEvents();
    }

    store::WorkArea& agendar() { return store::workspace().get("agendar"); }

    store::RecNo add(const Appointment& a) {
        // A separate opening of the same file, so that adding a record does not move "agendar"
        // under the windows and the report.
        store::WorkArea area;
        EXPECT_TRUE(area.open(m_table, store::OpenMode::Shared));
        // Attached before the append so that the new record's keys go into the index files;
        // without them, reading in index order would miss the record.
        area.setIndex(m_indexes);
        EXPECT_TRUE(area.append());
        area.putD("data", a.data);
        area.putC("hora", a.hora);
        // The literals are UTF-8 while the table holds text in the ANSI code page, so names with
        // accents are converted on the way in.
        area.putC("cliente", platform::toAnsi(QString::fromUtf8(a.cliente)));
        area.putN("tipo", a.tipo);
        area.putN("situacao", a.situacao);
        area.putC("assunto", platform::toAnsi(QString::fromUtf8(a.assunto)));
        area.putC("nomefunc", platform::toAnsi(QString::fromUtf8(a.nomefunc)));
        area.putD("dataliga", a.dataliga);
        // The call time has a default, so it is dropped when there is no call date; otherwise an
        // appointment without a call would carry 10:30.
        area.putC("horaliga", std::string(a.dataliga).empty() ? "" : a.horaliga);
        // Written out and unlocked before returning, since the report and the list read the record
        // through openings of their own.
        area.commit();
        const store::RecNo recno = area.recNo();
        area.unlock();
        return recno;
    }

    // n open appointments on 10/03/2024, one a minute from 08:00, with or without a subject.
    void addDay(int n, bool subjects) {
        for (int i = 0; i < n; ++i) {
            // Number 59 gets 08:59 and number 60 would get 09:00. The rising times make the index
            // order agree with the client numbers, which the page tests rely on.
            const std::string hora = QStringLiteral("%1:%2")
                                         .arg(8 + i / 60, 2, 10, QLatin1Char('0'))
                                         .arg(i % 60, 2, 10, QLatin1Char('0'))
                                         .toStdString();
            const std::string cliente = "CLIENTE " + std::to_string(1000 + i);
            // The appointment only points into hora and cliente, so both must outlive the call to
            // add.
            Appointment a{"20240310", cliente.c_str()};
            a.hora = hora.c_str();
            a.assunto = subjects ? "RETORNAR A LIGACAO" : "";
            add(a);
        }
    }

    QWidget* openWindow() {
        appointments::WN_IMPRIMEAGENDA();
        QWidget* w = forms::findWindow(kWindow);
        EXPECT_NE(w, nullptr);
        return w;
    }

    template <class T = QWidget>
    T* control(const char* name) {
        T* c = forms::control<T>(kWindow, QString::fromLatin1(name));
        EXPECT_NE(c, nullptr) << name;
        return c;
    }

    // Types a date into a box as a person would (select all, type the digits).
    void typeDate(const char* box, const QString& digits) {
        auto* w = control<forms::DateBox>(box);
        w->setFocus();
        QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(w, Qt::Key_Delete);
        // The digits go in from the first place and the box supplies the slashes: 10032024 becomes
        // 10/03/2024. With no digits the box stays cleared, which is how the refusal cases leave a
        // date out.
        QTest::keyClick(w, Qt::Key_Home);
        QTest::keyClicks(w, digits);
    }

    void choose(int situation) {
        auto* box = control<QComboBox>("txsituacao");
        box->setFocus();
        // Situations count from 1 and the entries of the box from 0, so 3 means two steps down
        // from the first. Arrow keys make the box react as it does to a person. The number must be
        // from 1 to 3, or the loops would never reach their entry.
        while (box->currentIndex() < situation - 1) {
            QTest::keyClick(box, Qt::Key_Down);
        }
        while (box->currentIndex() > situation - 1) {
            QTest::keyClick(box, Qt::Key_Up);
        }
    }

    void press(const char* button) { QTest::mouseClick(control<QToolButton>(button), Qt::LeftButton); }

    // Opens the window, sets the period and the situation and presses "&Imprime".
    void run(const QString& from, const QString& to, int situation, bool preview = false) {
        openWindow();
        typeDate("txdatainicial", from);
        typeDate("txdatafinal", to);
        choose(situation);
        if (preview) {
            control<QCheckBox>("txvisualizar")->setChecked(true);
        }
        // The click comes back only when the run has ended or been refused, so callers can look at
        // the recorded prints and the messages straight away.
        press("botaoimprime");
    }

    static QStringList textsAtRow(const RecordedPrints::Page& page, double row) {
        QStringList out;
        for (const auto& t : page.texts) {
            // Rows and columns are whole numbers here, which a double holds exactly, so plain
            // equality is enough.
            if (t.row == row) {
                out << t.text;
            }
        }
        return out;
    }

    // Clients printed on a page, in order.
    static QStringList clients(const RecordedPrints::Page& page) {
        QStringList out;
        for (const auto& t : page.texts) {
            // Column 50 also holds the title "Cliente" at row 24; the appointments begin at row
            // 34. Subjects and the total stand in other columns, so what is left is one text for
            // each appointment.
            if (t.col == 50 && t.row >= 34) {
                out << t.text;
            }
        }
        return out;
    }

    // The texts of a row by column, in the order printed.
    using Placed = std::pair<double, QString>;
    static std::vector<Placed> placedAtRow(const RecordedPrints::Page& page, double row) {
        std::vector<Placed> out;
        for (const auto& t : page.texts) {
            if (t.row == row) {
                out.emplace_back(t.col, t.text);
            }
        }
        return out;
    }

    // Gives the first match or null. The pointer leads into the recorded page and is good only as
    // long as those prints exist.
    static const forms::PrintedText* find(const RecordedPrints::Page& page, const QString& text) {
        for (const auto& t : page.texts) {
            if (t.text == text) {
                return &t;
            }
        }
        return nullptr;
    }

    static QString total(const RecordedPrints::Page& page) {
        // The total moves down with the number of lines, so its row is taken from the label and
        // the count looked up at column 40 of that row. The texts in angle brackets make a failed
        // comparison say which of the two was absent.
        const forms::PrintedText* label = find(page, QStringLiteral("TOTAL"));
        if (label == nullptr) {
            return QStringLiteral("<no TOTAL>");
        }
        for (const auto& t : page.texts) {
            if (t.row == label->row && t.col == 40) {
                return t.text.trimmed();
            }
        }
        return QStringLiteral("<no count>");
    }

    QTemporaryDir m_dir;
    std::string m_table;
    std::vector<std::string> m_indexes;
    // "Today" for the window and the page header, so both dates offered are 15/03/2024 whenever
    // the tests are run.
    platform::ManualClock m_clock{QDateTime(QDate(2024, 3, 15), QTime(9, 30))};
    forms::ScriptedMessageBoxes m_boxes;
    forms::ScriptedPrinterChoice m_choice;
};

TEST_F(ReportTest, TheSelectionWindowOpensOnTodayAndOpenAppointmentsAndComesToTheFrontWhenOpen) {
    QWidget* w = openWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Relatório de Agendamentos e Ligações"));
    EXPECT_EQ(w->size(), QSize(600, 350));
    EXPECT_FALSE(w->windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(w->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(control<forms::DateBox>("txdatainicial")->text(), QStringLiteral("15/03/2024"));
    EXPECT_EQ(control<forms::DateBox>("txdatafinal")->text(), QStringLiteral("15/03/2024"));
    EXPECT_EQ(control<QComboBox>("txsituacao")->currentText(), QStringLiteral("Aberto"));
    // Open, concluded, and the two together.
    EXPECT_EQ(control<QComboBox>("txsituacao")->count(), 3);
    EXPECT_EQ(control<QLabel>("lbtipodata")->text(), QStringLiteral("Data de Agendamento"));
    EXPECT_FALSE(control<QCheckBox>("txvisualizar")->isChecked());
    EXPECT_EQ(control<QLabel>("lbimprimir")->text(), QStringLiteral("Imprimir"));
    EXPECT_EQ(control<QToolButton>("botaoimprime")->toolTip(),
              QStringLiteral("Imprime o Relatório de Agendamentos e Ligações"));

    // A date other than today's tells a window brought to the front from one built again, which
    // would be back at 15/03/2024.
    typeDate("txdatainicial", QStringLiteral("01022024"));
    appointments::WN_IMPRIMEAGENDA();
    EXPECT_EQ(forms::findWindow(kWindow), w) << "one selection window at a time";
    EXPECT_EQ(control<forms::DateBox>("txdatainicial")->text(), QStringLiteral("01/02/2024"));
}

TEST_F(ReportTest, EveryControlLiesInsideTheWindow) {
    QWidget* w = openWindow();
    ASSERT_NE(w, nullptr);
    QCoreApplication::processEvents();
    for (QWidget* c : w->findChildren<QWidget*>()) {
        // A child's geometry is relative to its direct parent, so only direct children can be held
        // against the window's rectangle.
        if (!c->isVisibleTo(w) || c->parentWidget() != w) {
            continue;
        }
        EXPECT_TRUE(w->rect().contains(c->geometry())) << c->objectName().toStdString();
    }
}

TEST_F(ReportTest, TheSituationChoiceNamesTheDateItCompares) {
    openWindow();
    choose(2);
    EXPECT_EQ(control<QLabel>("lbtipodata")->text(), QStringLiteral("Data de Ligação"));
    choose(3);
    EXPECT_EQ(control<QLabel>("lbtipodata")->text(), QStringLiteral("Data de Agendamento"));
    // From 3 back to 1 the box passes through 2, so the label has to change to the call date and
    // back again.
    choose(1);
    EXPECT_EQ(control<QLabel>("lbtipodata")->text(), QStringLiteral("Data de Agendamento"));
}

// One way for a run to end without printing: the digits typed, the situation chosen, how the
// printer side answers, and then the message expected and the control that must have the focus.
struct Refusal {
    const char* name;
    const char* from;
    const char* to;
    int situation;
    bool cancelChoice;
    bool refusePrinter;
    const char* message;
    const char* focus;
};

class ReportRefusals : public ReportTest, public ::testing::WithParamInterface<Refusal> {};

TEST_P(ReportRefusals, ShowTheirMessageAndPrintNothing) {
    const Refusal& r = GetParam();
    // Ana is open on 10 March with a call on the 12th; Bruno is concluded, on 20 March with a call
    // on the 25th. The periods of the cases are laid around these four dates.
    add({"20240310", "ANA", 1, "20240312"});
    add({"20240320", "BRUNO", 2, "20240325"});
    agendar().goTop();
    const store::RecNo current = agendar().recNo();
    // Without an answer in the queue the choice of printer counts as cancelled.
    if (r.cancelChoice) {
        m_choice.answers.clear();
    }
    RecordedPrints prints;
    prints.refuse = r.refusePrinter;
    run(QString::fromLatin1(r.from), QString::fromLatin1(r.to), r.situation);

    ASSERT_EQ(m_boxes.seen.size(), 1U);
    EXPECT_EQ(m_boxes.seen[0].text, QString::fromUtf8(r.message));
    EXPECT_EQ(m_boxes.seen[0].title, QStringLiteral("Agenda"));
    EXPECT_TRUE(prints.jobs.empty());
    EXPECT_EQ(QApplication::focusWidget(), forms::findControl(kWindow, QString::fromLatin1(r.focus)));
    // A refusal may come after the report has already searched, by call date for situation 2, so
    // order and record must be back whatever the reason was.
    EXPECT_EQ(agendar().order(), 1);
    EXPECT_EQ(agendar().recNo(), current);
    EXPECT_TRUE(forms::windowExists(kWindow));
}

// The date cases differ in small ways. "310220" lacks two digits of the year and counts as no
// date. From 11 to 19 March the first record found is Bruno's of the 20th, already past the end.
// From 26 March on, the last call, on the 25th, is over. The two printer cases have a matching
// record and fail only afterwards.
INSTANTIATE_TEST_SUITE_P(
    Report, ReportRefusals,
    ::testing::Values(Refusal{"EmptyStartDate", "", "31032024", 1, false, false,
                              "A Data Inicial é obrigatória. Por favor digite a Data Inicial.",
                              "txdatainicial"},
                      Refusal{"EmptyEndDate", "01032024", "", 1, false, false,
                              "A Data Final é obrigatória. Por favor digite a Data Final.", "txdatafinal"},
                      Refusal{"UnfinishedStartDate", "310220", "31032024", 1, false, false,
                              "A Data Inicial é obrigatória. Por favor digite a Data Inicial.",
                              "txdatainicial"},
                      Refusal{"EndBeforeStart", "11032024", "10032024", 1, false, false,
                              "A Data Final não pode ser menor que a Data Inicial.", "txdatafinal"},
                      Refusal{"NothingInThePeriod", "01042024", "30042024", 3, false, false,
                              "Não há Agendamentos ou Ligações para o período informado.", "txdatafinal"},
                      Refusal{"FirstRecordAfterThePeriod", "11032024", "19032024", 1, false, false,
                              "Não há Agendamentos ou Ligações para o período informado.", "txdatafinal"},
                      Refusal{"NoCallDateInThePeriod", "26032024", "31032024", 2, false, false,
                              "Não há Agendamentos ou Ligações para o período informado.", "txdatafinal"},
                      Refusal{"PrinterChoiceCancelled", "01032024", "31032024", 1, true, false,
                              "Não há impressora selecionada.", "txdatafinal"},
                      Refusal{"PrinterNotPrepared", "01032024", "31032024", 2, false, true,
                              "Impressão cancelada pelo usuário.", "txdatafinal"}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(ReportTest, OpenAppointmentsByAppointmentDateInThePeriod) {
    add({"20240309", "ANTES", 1});
    // Both ends of the period count. The appointment at 08:15 is added after the one at 14:00 and
    // must be printed before it. Situation 0 is left out here, although the appointments list
    // shows it as open.
    add({"20240310", "PRIMEIRO DIA", 1, "", "", 1, "14:00"});
    add({"20240310", "MAIS CEDO", 1, "", "", 2, "08:15"});
    add({"20240312", "CONCLUIDO", 2, "20240312"});
    add({"20240314", "SEM SITUACAO", 0});
    add({"20240315", "ULTIMO DIA", 1});
    add({"20240316", "DEPOIS", 1});
    RecordedPrints prints;
    run(QStringLiteral("10032024"), QStringLiteral("15032024"), 1);

    EXPECT_TRUE(m_boxes.seen.empty());
    ASSERT_EQ(prints.jobs.size(), 1U);
    const auto& job = prints.jobs[0];
    EXPECT_EQ(job.jobName, QStringLiteral("AGENDAMENTO"));
    EXPECT_FALSE(job.preview) << "straight to the printer unless the preview is ticked";
    EXPECT_EQ(job.setup.orientation, 2);
    EXPECT_EQ(job.setup.paper, 9);
    EXPECT_EQ(job.setup.quality, -1);
    ASSERT_EQ(job.pages.size(), 1U);
    EXPECT_EQ(clients(job.pages[0]), QStringList({QStringLiteral("MAIS CEDO"), QStringLiteral("PRIMEIRO DIA"),
                                                  QStringLiteral("ULTIMO DIA")}));
    EXPECT_EQ(total(job.pages[0]), QStringLiteral("3"));
    EXPECT_EQ(control<QLabel>("lbimprimir")->text(), QStringLiteral("Imprimir"));
}

TEST_F(ReportTest, ConcludedAppointmentsByCallDateWhateverTheirAppointmentDate) {
    // Wanted are concluded ones called on 11 or 12 March. The first has its appointment in
    // February and still belongs; the others fail in turn on a missing call date, on being open,
    // and on a call on the 20th, before the last one fits.
    add({"20240201", "MARCADO ANTES", 2, "20240311"});
    add({"20240310", "SEM LIGACAO", 2, ""});
    add({"20240310", "ABERTO LIGADO", 1, "20240311"});
    add({"20240312", "LIGADO DEPOIS", 2, "20240320"});
    add({"20240312", "NO DIA", 2, "20240312"});
    agendar().goTop();
    // The third record is neither the first nor the last, so a run that left "agendar" at either
    // end would be noticed.
    agendar().skip(2);
    const store::RecNo current = agendar().recNo();
    RecordedPrints prints;
    run(QStringLiteral("11032024"), QStringLiteral("12032024"), 2);

    ASSERT_EQ(prints.jobs.size(), 1U);
    const auto& page = prints.jobs[0].pages.at(0);
    EXPECT_EQ(clients(page), QStringList({QStringLiteral("MARCADO ANTES"), QStringLiteral("NO DIA")}));
    EXPECT_EQ(textsAtRow(page, 20), QStringList{QStringLiteral("Período: 11/03/2024 a 12/03/2024")});
    EXPECT_EQ(agendar().order(), 1) << "the list keeps its appointment-date order";
    EXPECT_EQ(agendar().recNo(), current);
}

TEST_F(ReportTest, APeriodWithNoneOfTheSituationPrintsAPageWithTotalZero) {
    // The call date lies in the period but the situation is not the one chosen. Whether there is
    // anything to print is decided by date alone, so this gives a page and no refusal.
    add({"20240311", "ABERTO LIGADO", 1, "20240311"});
    RecordedPrints prints;
    run(QStringLiteral("11032024"), QStringLiteral("11032024"), 2);
    EXPECT_TRUE(m_boxes.seen.empty());
    ASSERT_EQ(prints.jobs.size(), 1U);
    ASSERT_EQ(prints.jobs[0].pages.size(), 1U);
    EXPECT_TRUE(clients(prints.jobs[0].pages[0]).isEmpty());
    EXPECT_EQ(total(prints.jobs[0].pages[0]), QStringLiteral("0"));
    // With no appointment the next line is still the first one, 34; the empty line of 4 before the
    // total makes it 38.
    EXPECT_EQ(find(prints.jobs[0].pages[0], QStringLiteral("TOTAL"))->row, 38);
}

TEST_F(ReportTest, AllSituationsTakeOpenAndConcludedOnes) {
    add({"20240310", "ABERTO", 1});
    add({"20240310", "CONCLUIDO", 2, "20240310", "", 1, "10:00"});
    // The choice 3 means open and concluded together, not a stored situation of 3, so this record
    // is left out.
    add({"20240310", "OUTRA", 3, "", "", 1, "11:00"});
    RecordedPrints prints;
    run(QStringLiteral("10032024"), QStringLiteral("10032024"), 3);
    ASSERT_EQ(prints.jobs.size(), 1U);
    EXPECT_EQ(clients(prints.jobs[0].pages.at(0)),
              QStringList({QStringLiteral("ABERTO"), QStringLiteral("CONCLUIDO")}));
}

TEST_F(ReportTest, TheHeaderInItsPlacesAndEveryValueOfADetailLineUnderItsColumn) {
    // The client and the attendant are longer than the report prints, and kind, situation, subject
    // and call are all given, so each column has something to show.
    add({"20240310", "CLIENTE COM UM NOME BEM MAIS LONGO QUE VINTE", 2, "20240311", "TRAZER OS DOCUMENTOS", 2,
         "08:30", "ILIDIO LUIZ FILIPE TITO JULIO LIMA", "16:45"});
    RecordedPrints prints;
    run(QStringLiteral("10032024"), QStringLiteral("10032024"), 3);
    ASSERT_EQ(prints.jobs.size(), 1U);
    const auto& page = prints.jobs[0].pages.at(0);

    EXPECT_EQ(textsAtRow(page, 12),
              QStringList({QStringLiteral("Data: 15/03/2024"), QStringLiteral("Página: 1")}));
    EXPECT_EQ(find(page, QStringLiteral("Página: 1"))->col, 160);
    EXPECT_EQ(textsAtRow(page, 16), QStringList{QStringLiteral("RELATÓRIO DE AGENDAMENTOS E LIGAÇÕES")});
    const forms::PrintedText* subjectTitle = find(page, QStringLiteral("Assunto"));
    ASSERT_NE(subjectTitle, nullptr);
    EXPECT_EQ(subjectTitle->row, 28);
    EXPECT_TRUE(subjectTitle->font.italic);
    EXPECT_EQ(subjectTitle->font.size, 9);
    ASSERT_EQ(page.lines.size(), 2U);
    EXPECT_EQ(page.lines[0].row, 10);
    EXPECT_EQ(page.lines[1].row, 32);
    EXPECT_EQ(page.lines[1].toCol, 280);
    EXPECT_NEAR(page.lines[1].pen, 0.2, 1e-6);

    // The column titles and the values of a detail line under them, all Arial 10; the client cut to
    // 20 characters and the attendant to 30.
    const std::vector<Placed> titles{{15, "Data"},  {35, "Horário"},    {50, "Cliente"},  {140, "Ligação"},
                                     {168, "Tipo"}, {195, "Atendente"}, {252, "Situação"}};
    // Both cuts fall just after a blank: the 20th character of the client and the 30th of the
    // attendant. The blank is dropped, which leaves 19 and 29 characters.
    const std::vector<Placed> detail{
        {15, "10/03/2024"},        {35, "08:30"},    {50, "CLIENTE COM UM NOME"},
        {140, "11/03/2024 16:45"}, {168, "Ligação"}, {195, "ILIDIO LUIZ FILIPE TITO JULIO"},
        {252, "Concluído"}};
    EXPECT_EQ(placedAtRow(page, 24), titles);
    EXPECT_EQ(placedAtRow(page, 34), detail);
    const forms::PrintFont arial10{QStringLiteral("Arial"), 10, false, false};
    for (const auto& t : page.texts) {
        if (t.row == 24 || t.row == 34) {
            EXPECT_EQ(t.font, arial10) << t.text.toStdString();
        }
    }
    const forms::PrintedText* subject = find(page, QStringLiteral("TRAZER OS DOCUMENTOS"));
    ASSERT_NE(subject, nullptr);
    EXPECT_EQ(subject->row, 38);
    EXPECT_EQ(subject->col, 15);
    EXPECT_TRUE(subject->font.italic);
    const forms::PrintedText* totalLabel = find(page, QStringLiteral("TOTAL"));
    ASSERT_NE(totalLabel, nullptr);
    // The appointment is at 34, its subject at 38 and the empty line at 42, which puts the total
    // at 46.
    EXPECT_EQ(totalLabel->row, 46) << "one empty line after the last appointment";
    EXPECT_EQ(totalLabel->col, 15);
    EXPECT_EQ(totalLabel->font.size, 11);
}

// The words of a detail line as printed into a PDF file: each starts in a column and ends before
// the next one starts (the last before the rules end), so that no value runs into another. An
// attendant of 30 capitals with accents, wider than its column, is printed whole in narrower
// letters of the same size; a subject of 150 characters, wider than the rules, likewise; one typed
// on two lines prints its line break as a blank. In the file as on the preview.
TEST_F(ReportTest, ALongValueIsPrintedWholeInNarrowerLettersInsideItsColumn) {
    const QString attendant = QStringLiteral("ANA CONCEIÇÃO ARAÚJO GUIMARÃES");
    ASSERT_EQ(attendant.size(), 30);
    std::string longSubject;
    // Ten words of 11 characters and five of 12 make 170. The first 150 end inside the fourteenth
    // word, so the subject expected in print closes with "ORCA".
    for (int i = 0; longSubject.size() < 170; ++i) {
        longSubject += "ORCAMENTO" + std::to_string(i) + " ";
    }
    const QString subject = QString::fromStdString(longSubject.substr(0, 150)).trimmed();
    // Kept in a variable because the appointment only points to the bytes.
    const QByteArray attendantBytes = attendant.toUtf8();
    add({"20240310", "ANA", 1, "20240311", longSubject.c_str(), 2, "08:30", attendantBytes.constData(),
         "16:45"});
    add({"20240310", "BRUNO", 1, "", "ORCAMENTO\r\nLINHA2", 1, "09:00"});
    const QString pdf = m_dir.filePath(QStringLiteral("agendamentos.pdf"));
    // Takes the place of the printer queued in SetUp, so this run writes a file that can be
    // measured.
    m_choice.answers = {forms::ChosenPrinter{forms::pdfPrinterName(), pdf}};
    run(QStringLiteral("10032024"), QStringLiteral("10032024"), 1);
    ASSERT_TRUE(m_boxes.seen.empty());

    std::vector<pdf_support::Word> line;
    QStringList subjectWords;
    double subjectEnd = 0;
    QStringList twoLines;
    for (const pdf_support::Word& w : pdf_support::words(pdf)) {
        // Rows are 4 mm apart, about 11 points, so 1.5 points of play cannot take in a neighbour.
        // Ana stands at 34 with her subject at 38; Bruno follows at 42, and his subject is at 46.
        if (std::abs(w.yMin - pdf_support::points(34)) <= 1.5) {
            line.push_back(w);
        } else if (std::abs(w.yMin - pdf_support::points(38)) <= 1.5) {
            subjectWords << w.text;
            subjectEnd = std::max(subjectEnd, w.xMax);
        } else if (std::abs(w.yMin - pdf_support::points(46)) <= 1.5) {
            twoLines << w.text;
        }
    }
    // Words may come out of the file in another order than across the page, and the checks below
    // compare each with the one to its left.
    std::sort(line.begin(), line.end(), [](const auto& a, const auto& b) { return a.xMin < b.xMin; });
    // The starts of the seven columns, in millimetres, followed by the end of the rules.
    const std::array<double, 8> edges{15, 35, 50, 140, 168, 195, 252, 280};
    QStringList words;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const pdf_support::Word& w = line[i];
        words << w.text;
        const double from = w.xMin * 25.4 / 72;
        // The first edge to the right of the word's start is the limit for its end: a word
        // starting at 195 must stop by 252. The 0.1 keeps a word that begins a hair before its
        // column from being counted in the one to the left.
        const auto next = std::upper_bound(edges.begin(), edges.end(), from + 0.1);
        // The first edge would mean a word left of 15, and none at all a word starting beyond 280,
        // where there would be no limit to compare with.
        ASSERT_NE(next, edges.begin()) << w.text.toStdString();
        ASSERT_NE(next, edges.end()) << w.text.toStdString();
        EXPECT_LE(w.xMax, pdf_support::points(*next) + 0.1)
            << w.text.toStdString() << " runs past the column at " << *next;
        if (i > 0) {
            // Two words of one column share the same limit, so overlapping has to be checked on
            // its own.
            EXPECT_LE(line[i - 1].xMax, w.xMin + 0.1)
                << line[i - 1].text.toStdString() << " is printed over " << w.text.toStdString();
        }
    }
    EXPECT_EQ(words.join(u' ').toStdString(),
              "10/03/2024 08:30 ANA 11/03/2024 16:45 Ligação " + attendant.toStdString() + " Aberto");
    EXPECT_EQ(subjectWords.join(u' ').toStdString(), subject.toStdString()) << "the subject is not whole";
    EXPECT_LE(subjectEnd, pdf_support::points(280)) << "the subject runs past the rules";
    EXPECT_EQ(twoLines, QStringList({QStringLiteral("ORCAMENTO"), QStringLiteral("LINHA2")}));

    // The preview's pages: the same texts, each with the width it was kept within and its letters'
    // width, at the column's own size.
    m_choice.answers = {forms::ChosenPrinter{QStringLiteral("Laser"), {}}};
    control<QCheckBox>("txvisualizar")->setChecked(true);
    RecordedPrints prints;
    std::vector<forms::PrintedText> previewed;
    // The document is only lent to the callback, so the texts are copied out for the checks that
    // follow.
    prints.onPreview = [&previewed](const forms::PrintDocument& document) { previewed = document.texts(0); };
    press("botaoimprime");
    const auto at = [&previewed](double row, double col) -> const forms::PrintedText* {
        for (const forms::PrintedText& t : previewed) {
            if (t.row == row && t.col == col) {
                return &t;
            }
        }
        return nullptr;
    };
    const forms::PrintedText* name = at(34, 195);
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->text, attendant);
    // From the attendant's column to the next one, 57 mm. The text is narrowed to fit this width
    // by a stretch below 1 while the font stays at 10.
    EXPECT_EQ(name->width, 252 - 195);
    EXPECT_LT(name->stretch, 1);
    EXPECT_EQ(name->font, (forms::PrintFont{QStringLiteral("Arial"), 10}));
    const forms::PrintedText* about = at(38, 15);
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(about->text, subject);
    // A subject may use the whole length of the rules, 265 mm.
    EXPECT_EQ(about->width, 280 - 15);
    EXPECT_LT(about->stretch, 1);
    EXPECT_EQ(about->font, (forms::PrintFont{QStringLiteral("Arial"), 9, false, true}));
    const forms::PrintedText* called = at(34, 140);
    ASSERT_NE(called, nullptr);
    EXPECT_EQ(called->text, QStringLiteral("11/03/2024 16:45"));
    EXPECT_EQ(called->stretch, 1) << "a value that fits keeps its letters";
    const forms::PrintedText* joined = at(46, 15);
    ASSERT_NE(joined, nullptr);
    // The carriage return and line feed together become a single blank.
    EXPECT_EQ(joined->text, QStringLiteral("ORCAMENTO LINHA2"));
}

TEST_F(ReportTest, KindsAndSituationsOutsideTheListsLeaveTheirColumnsBlank) {
    add({"20240310", "FORA DA LISTA", 1, "", "", 7});
    RecordedPrints prints;
    run(QStringLiteral("10032024"), QStringLiteral("10032024"), 1);
    ASSERT_EQ(prints.jobs.size(), 1U);
    // An empty value prints no text at all, so five of the seven columns remain: kind 7 has no
    // name, and there is no call date.
    EXPECT_EQ(
        textsAtRow(prints.jobs[0].pages.at(0), 34),
        QStringList({QStringLiteral("10/03/2024"), QStringLiteral("09:00"), QStringLiteral("FORA DA LISTA"),
                     QStringLiteral("JOANA"), QStringLiteral("Aberto")}));
}

// How many appointments to add on one day, whether each takes a second line for its subject, and
// how many of them the first page must hold.
struct PageBreakCase {
    int appointments;
    bool subjects;
    int firstPage;
};

class ReportPages : public ReportTest, public ::testing::WithParamInterface<PageBreakCase> {};

TEST_P(ReportPages, FillAPageThenRepeatTheHeaderWithTheNextNumber) {
    const PageBreakCase& c = GetParam();
    addDay(c.appointments, c.subjects);
    RecordedPrints prints;
    run(QStringLiteral("10032024"), QStringLiteral("10032024"), 1);
    ASSERT_EQ(prints.jobs.size(), 1U);
    const auto& pages = prints.jobs[0].pages;
    ASSERT_EQ(pages.size(), 2U);
    // The counts of the two pages and the first client of the second show that the break neither
    // loses nor repeats an appointment: after 41 on the first page, the second begins with CLIENTE
    // 1041.
    EXPECT_EQ(clients(pages[0]).size(), c.firstPage);
    EXPECT_EQ(clients(pages[1]).size(), c.appointments - c.firstPage);
    EXPECT_EQ(clients(pages[1]).first(), QStringLiteral("CLIENTE %1").arg(1000 + c.firstPage));
    for (std::size_t p = 0; p < 2; ++p) {
        EXPECT_NE(find(pages[p], QStringLiteral("RELATÓRIO DE AGENDAMENTOS E LIGAÇÕES")), nullptr);
        EXPECT_NE(find(pages[p], QStringLiteral("Página: %1").arg(static_cast<int>(p) + 1)), nullptr);
    }
    // The total belongs to the last page only and counts the appointments of both.
    EXPECT_EQ(find(pages[0], QStringLiteral("TOTAL")), nullptr);
    EXPECT_EQ(total(pages[1]), QString::number(c.appointments));
}

// From row 34 a plain appointment takes 4 and one with a subject 8. The 41st plain one starts at
// 34 + 40 * 4 = 194, the 21st with a subject at 34 + 20 * 8 = 194 too. Each case has one
// appointment more, which must open the second page.
INSTANTIATE_TEST_SUITE_P(Report, ReportPages,
                         ::testing::Values(PageBreakCase{42, false, 41}, PageBreakCase{22, true, 21}),
                         [](const auto& param) {
                             return std::string(param.param.subjects ? "WithSubjects" : "WithoutSubjects");
                         });

TEST_F(ReportTest, ATotalOnAFullPageStaysOnItBelowTheBreakRow) {
    addDay(41, false);
    RecordedPrints prints;
    run(QStringLiteral("10032024"), QStringLiteral("10032024"), 1);
    ASSERT_EQ(prints.jobs.at(0).pages.size(), 1U);
    // The last appointment is at 194, the next line would be 198, and the empty line before the
    // total brings it to 202. The total does not start a page of its own.
    EXPECT_EQ(find(prints.jobs[0].pages[0], QStringLiteral("TOTAL"))->row, 202);
}

TEST_F(ReportTest, TheTotalGroupsItsDigitsByThreesInTenPlaces) {
    // Dots count as places: 12.300 takes six, so four blanks go before it, and 1.234.567 takes
    // nine and leaves one.
    EXPECT_EQ(appointments::totalText(12300), QStringLiteral("    12.300"));
    EXPECT_EQ(appointments::totalText(0), QStringLiteral("         0"));
    EXPECT_EQ(appointments::totalText(999), QStringLiteral("       999"));
    EXPECT_EQ(appointments::totalText(1234567), QStringLiteral(" 1.234.567"));
}

TEST_F(ReportTest, ThePreviewShowsThePagesWhileImprimeAndRetornaDoNothing) {
    add({"20240310", "ANA", 1});
    add({"20240311", "BIA", 1});
    RecordedPrints prints;
    QString progress;
    bool previewed = false;
    // Called while the run is under way. Both buttons and the functions for printing and leaving
    // are tried here; one that was not ignored would show up as a second job or a closed window.
    prints.onPreview = [&](const forms::PrintDocument& document) {
        previewed = true;
        EXPECT_EQ(document.pageCount(), 1);
        // By the time of the preview all appointments have been laid out, so the label names the
        // last one: its date, a six-digit client code, zero as none was stored, and the client.
        progress = control<QLabel>("lbimprimir")->text();
        press("botaoimprime");
        press("botaosaida");
        appointments::WN_IMPAGENDA();
        appointments::WN_FECHAIMPAGENDAMENTO();
    };
    run(QStringLiteral("10032024"), QStringLiteral("11032024"), 1, true);
    EXPECT_TRUE(previewed);
    ASSERT_EQ(prints.jobs.size(), 1U) << "no second run while one is under way";
    EXPECT_TRUE(prints.jobs[0].preview);
    EXPECT_EQ(progress, QStringLiteral("Imprimindo: 11/03/2024 000000-BIA"));
    EXPECT_TRUE(forms::windowExists(kWindow)) << "Retorna does nothing while the report runs";
    EXPECT_EQ(control<QLabel>("lbimprimir")->text(), QStringLiteral("Imprimir"));

    m_choice.answers.push_back(forms::ChosenPrinter{QStringLiteral("Laser"), {}});
    // The preview is still ticked, so the next run has one as well; the callback is taken out so
    // that it does not press the buttons again.
    prints.onPreview = nullptr;
    press("botaoimprime");
    EXPECT_EQ(prints.jobs.size(), 2U) << "the window stays for further runs";
}

TEST_F(ReportTest, RetornaPutsTheListBackOnTheRecordOfTheOpeningAndEnablesIt) {
    const store::RecNo first = add({"20240310", "ANA", 1});
    const store::RecNo second = add({"20240311", "BIA", 1});
    // The selection window remembers the record current when it opens, so "agendar" is put on the
    // first one beforehand.
    agendar().goTo(first);
    appointments::WN_AGENDAMENTO();
    ASSERT_TRUE(appointments::listWindowExists());
    openWindow();
    appointments::listBrowse()->setValue(second);  // the list moved meanwhile
    // Disabled on purpose, so that finding the list enabled afterwards can only be the work of
    // Retorna.
    appointments::BOTAOPRINC(2);
    press("botaosaida");
    EXPECT_FALSE(forms::windowExists(kWindow));
    EXPECT_EQ(agendar().recNo(), first);
    EXPECT_EQ(appointments::listValue(), first);
    EXPECT_TRUE(appointments::listBrowse()->isEnabled());
    EXPECT_TRUE(
        forms::findControl(QStringLiteral("janelaagendamento"), QStringLiteral("botaoexclui"))->isEnabled());
}

TEST_F(ReportTest, RetornaLeavesTheListAndRecordAloneWhileAnEditorIsOpen) {
    const store::RecNo first = add({"20240310", "ANA", 1});
    const store::RecNo second = add({"20240311", "BIA", 1});
    agendar().goTo(first);
    appointments::WN_AGENDAMENTO();
    openWindow();
    // Moves the list away from the record the selection window remembers, so that going back to it
    // would be visible.
    appointments::listBrowse()->setValue(second);
    appointments::WN_EDAGENDAMENTO(2);  // the editor on the highlighted appointment disables the list
    ASSERT_TRUE(appointments::editorExists());
    ASSERT_FALSE(appointments::listBrowse()->isEnabled());
    // Going back to the remembered record now would change the record under the open editor, and
    // enabling the list would allow a second action beside it. Only the closing itself may happen.
    press("botaosaida");
    EXPECT_FALSE(forms::windowExists(kWindow));
    EXPECT_EQ(agendar().recNo(), second) << "the editor's record stays current";
    EXPECT_FALSE(appointments::listBrowse()->isEnabled());
    EXPECT_FALSE(
        forms::findControl(QStringLiteral("janelaagendamento"), QStringLiteral("botaonovo"))->isEnabled());
    appointments::WN_FECHAEDAGENDAMENTO();
    // It is the editor that gives the list back, not the selection window closed before it.
    EXPECT_TRUE(appointments::listBrowse()->isEnabled());
}

TEST_F(ReportTest, ACloseRequestFromTheDesktopLeavesAsRetornaDoesButNotDuringARun) {
    add({"20240310", "ANA", 1});
    RecordedPrints prints;
    bool stayed = false;
    prints.onPreview = [&stayed](const forms::PrintDocument&) {
        // The same request is made twice: here, during the run, it must be turned down, and after
        // the run it must close the window.
        forms::findWindow(kWindow)->close();
        stayed = forms::windowExists(kWindow);
    };
    run(QStringLiteral("10032024"), QStringLiteral("10032024"), 1, true);
    EXPECT_TRUE(stayed);
    forms::findWindow(kWindow)->close();
    EXPECT_FALSE(forms::windowExists(kWindow));
}

TEST_F(ReportTest, RetornaWithoutTheListJustCloses) {
    add({"20240310", "ANA", 1});
    openWindow();
    QTest::keyClick(forms::findWindow(kWindow), Qt::Key_R, Qt::AltModifier);
    QCoreApplication::processEvents();
    // Alt+R may have closed the window already, and then there is no button left to click.
    if (forms::windowExists(kWindow)) {
        press("botaosaida");
    }
    EXPECT_FALSE(forms::windowExists(kWindow));
}

// The appointments another program wrote (odd codes, kinds and situations, empty dates), printed
// straight into a PDF file and read back.
TEST(ReportOfTheFixture, PrintsEveryOpenOrConcludedAppointmentOfThePeriodIntoAPdfFile) {
    QTemporaryDir dir;
    for (const char* file : {"agencli.DBF", "agencli1.NTX", "agencli2.NTX"}) {
        ASSERT_TRUE(QFile::copy(QStringLiteral(KORVINE_FIXTURES "/xbase/") + QString::fromLatin1(file),
                                dir.filePath(QString::fromLatin1(file))));
        // The copies take over the permissions of the originals, which may be read-only, while the
        // shared opening needs to write.
        QFile(dir.filePath(QString::fromLatin1(file))).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    }
    environment::C_ABREVPROG = QStringLiteral("Agenda");
    environment::VETAGENDA = {QStringLiteral("Agendamento"), QStringLiteral("Ligação")};
    environment::VETSITUACAO = {QStringLiteral("Aberto"), QStringLiteral("Concluído")};
    // Hides deleted records from the report and from the scan below alike, so that the two counts
    // can agree.
    store::setDeletedHidden(true);
    const std::string table = dir.filePath(QStringLiteral("agencli.DBF")).toStdString();
    std::vector<std::string> indexes{dir.filePath(QStringLiteral("agencli1.NTX")).toStdString(),
                                     dir.filePath(QStringLiteral("agencli2.NTX")).toStdString()};
    store::WorkArea* agendar = store::workspace().use("agendar", table, store::OpenMode::Shared);
    ASSERT_NE(agendar, nullptr);
    agendar->setIndex(indexes);
    agendar->setOrder(1);

    // What the report must hold, counted by a plain scan in record order.
    int expected = 0;
    // A second opening without indexes, so the expected number does not depend on the index files
    // the report goes through.
    store::WorkArea scan;
    ASSERT_TRUE(scan.open(table, store::OpenMode::Shared));
    for (scan.goTop(); !scan.eof(); scan.skip()) {
        const std::string data = scan.getD("data");
        const long long situacao = scan.getN("situacao");
        // Dates written as yyyymmdd compare as text in date order. The lower limit is the start
        // date set further down; empty dates and other situations are left out, as the report does
        // for the choice 3.
        if (!data.empty() && data >= "20000101" && (situacao == 1 || situacao == 2)) {
            ++expected;
        }
    }
    // With nothing to print the comparison would prove little, so the records must hold at least
    // one match.
    ASSERT_GT(expected, 0);

    const platform::ManualClock clock(QDateTime(QDate(2024, 3, 15), QTime(9, 30)));
    forms::ScriptedMessageBoxes boxes;
    forms::ScriptedPrinterChoice choice;
    const QString pdf = dir.filePath(QStringLiteral("agendamentos.pdf"));
    choice.answers.push_back(forms::ChosenPrinter{forms::pdfPrinterName(), pdf});
    appointments::WN_IMPRIMEAGENDA();
    auto* from = forms::control<forms::DateBox>(kWindow, QStringLiteral("txdatainicial"));
    auto* to = forms::control<forms::DateBox>(kWindow, QStringLiteral("txdatafinal"));
    ASSERT_NE(from, nullptr);
    from->setDate(QDate(2000, 1, 1));
    to->setDate(QDate(2099, 12, 31));
    forms::control<forms::ComboBox>(kWindow, QStringLiteral("txsituacao"))->setValue(3);
    QTest::mouseClick(forms::control<QToolButton>(kWindow, QStringLiteral("botaoimprime")), Qt::LeftButton);

    EXPECT_TRUE(boxes.seen.empty()) << (boxes.seen.empty() ? "" : boxes.seen[0].text.toStdString());
    const QString text = pdf_support::text(pdf);
    const int pages = pdf_support::pages(pdf);
    ASSERT_GE(pages, 1);
    // The last page carries the number of pages as its own, which shows that the numbering ran on
    // without a gap.
    EXPECT_TRUE(pdf_support::pageText(pdf, pages).contains(QStringLiteral("Página: %1").arg(pages)));
    EXPECT_TRUE(text.contains(QStringLiteral("RELATÓRIO DE AGENDAMENTOS E LIGAÇÕES")));
    EXPECT_TRUE(text.contains(QStringLiteral("Período: 01/01/2000 a 31/12/2099")));
    // The word boundary keeps a count of 12 from being found in 123. The number is searched for
    // without dots, so this form holds up to 999.
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("TOTAL\\s+%1\\b").arg(expected))))
        << text.toStdString();

    forms::releaseWindow(forms::findWindow(kWindow));
    store::workspace().closeAll();
    // There is no fixture here to clean up, so deferred deletions are carried out before the
    // directory goes away.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The appointments list stays open on the same table while the report is printed: its browse resized,
// hidden, shown and refreshed between every two appointments leaves the report whole, each
// appointment once and the total right.
TEST_F(ReportTest, TheListsBrowseDisturbedDuringThePrintRunLeavesEveryAppointmentOnce) {
    addDay(60, false);
    appointments::WN_AGENDAMENTO();
    auto* browse = appointments::listBrowse();
    ASSERT_NE(browse, nullptr);
    // Starts in the middle of the table, so that a report moved by the browse would have records
    // to skip or repeat on either side.
    browse->setValue(agendar().recCount() / 2);

    // A budget of zero lets events through after each appointment, which gives the disturbance its
    // chance between any two of them.
    const forms::ScopedPumpBudget everyAppointment(std::chrono::milliseconds(0));
    RecordedPrints prints;
    int disturbed = 0;
    {
        // Works only inside this block, and the count is read before it ends.
        const testing_support::BrowseDisturbance disturbance(browse);
        run(QStringLiteral("10032024"), QStringLiteral("10032024"), 1);
        disturbed = disturbance.times();
    }
    // Without enough disturbances the comparison below would pass and prove nothing.
    ASSERT_GE(disturbed, 10) << "the list was not disturbed during the print run";
    ASSERT_EQ(prints.jobs.size(), 1U);
    QStringList printed;
    for (const auto& page : prints.jobs[0].pages) {
        printed << clients(page);
    }
    QStringList expected;
    for (int i = 0; i < 60; ++i) {
        expected << QStringLiteral("CLIENTE %1").arg(1000 + i);
    }
    // Joined into one text, so that a missing, repeated or misplaced client shows up in the
    // failure with its neighbours.
    EXPECT_EQ(printed.join(QLatin1Char('|')).toStdString(), expected.join(QLatin1Char('|')).toStdString());
    EXPECT_EQ(total(prints.jobs[0].pages.back()).toStdString(), "60");
}

}  // namespace
