/*
 * Prints the report of appointments and calls for a period chosen in the window
 * `janelaimprimeagendamento`. WN_IMPAGENDA checks the inputs, opens a reader on the table with its
 * own position, moves it to the first record of the period and asks for a printer; printReport
 * then walks the records in index order, printing pages until the end date is passed. Situation 2
 * works on the call date and every other choice on the appointment date, and the index, the seek
 * and the end test must all use the same one. A vertical position in millimetres is handed from
 * one printing step to the next, each leaving it where the next begins.
 */
#include "appointments/report_print.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <array>
#include <memory>

#include "environment/table_layouts.h"
#include "forms/busy.h"
#include "forms/combo_box.h"
#include "forms/date_box.h"
#include "forms/form_registry.h"
#include "forms/message_pump.h"
#include "forms/print_document.h"
#include "forms/print_job.h"
#include "forms/printer_choice.h"
#include "funcoes/msgbox.h"
#include "globals/globals.h"
#include "platform/clock.h"
#include "platform/codepage.h"
#include "platform/paths.h"
#include "store/work_area.h"
#include "store/workspace.h"

namespace appointments {

namespace {

const QString kWindow = QStringLiteral("janelaimprimeagendamento");

constexpr double kTopRow = 10;
constexpr double kPageBreakRow = 195;  // page height 200 less 5
constexpr double kRuleFrom = 10;
constexpr double kRuleTo = 280;
constexpr double kRulePen = 0.2;
constexpr double kStep = 4;
constexpr double kSubjectCol = 15;

// The columns of the titles and of the detail lines, in millimetres from the paper's left edge.
struct Column {
    double col;
    const char* title;
};
constexpr std::array<Column, 7> kColumns{{{15, "Data"},
                                          {35, "Horário"},
                                          {50, "Cliente"},
                                          {140, "Ligação"},
                                          {168, "Tipo"},
                                          {195, "Atendente"},
                                          {252, "Situação"}}};

const forms::PrintFont kHeaderFont{QStringLiteral("Arial"), 11, false, false};
const forms::PrintFont kLineFont{QStringLiteral("Arial"), 10, false, false};
const forms::PrintFont kSubjectFont{QStringLiteral("Arial"), 9, false, true};
const forms::PrintFont kTotalFont{QStringLiteral("Arial"), 11, false, false};

bool g_running = false;

// Marks a run as in progress for as long as it lives, so every early return in WN_IMPAGENDA clears
// the mark. It is needed because messages are processed during a run, which could otherwise start
// a second one inside the first.
struct Running {
    Running() { g_running = true; }
    ~Running() { g_running = false; }
    Running(const Running&) = delete;
    Running& operator=(const Running&) = delete;
};

QString dateText(const QDate& date) {
    return date.toString(QStringLiteral("dd/MM/yyyy"));
}

// A stored "yyyymmdd" as dd/mm/yyyy; empty stays empty.
QString storedDate(const std::string& yyyymmdd) {
    // The length test also protects the cuts below: "20240305" becomes "05/03/2024", and a text of
    // any other length gives an empty result.
    if (yyyymmdd.size() != 8) {
        return {};
    }
    return QString::fromLatin1(yyyymmdd.substr(6, 2) + "/" + yyyymmdd.substr(4, 2) + "/" +
                               yyyymmdd.substr(0, 4));
}

// The first `width` characters of a stored text, without trailing blanks.
QString storedText(const store::WorkArea& area, const char* field, std::size_t width = std::string::npos) {
    // The cut is made on the stored bytes, before trimming and conversion, so `width` counts
    // blanks too and the result may be shorter.
    std::string bytes = area.getC(field).substr(0, width);
    while (!bytes.empty() && bytes.back() == ' ') {
        bytes.pop_back();
    }
    return platform::fromAnsi(bytes);
}

// The first 150 characters of the subject on one line: each line break typed in it prints as a blank.
QString subjectText(const store::WorkArea& area) {
    QString line = storedText(area, "assunto", 150);
    // The pair goes first so that CR LF gives one blank and not two: "Ligar\r\nhoje" becomes
    // "Ligar hoje". A break at the end turns into a trailing blank, which is why the text is
    // trimmed again below.
    line.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    line.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    while (line.endsWith(QLatin1Char(' '))) {
        line.chop(1);
    }
    return line;
}

// An entry of a list indexed from 1; nothing for 0 or a value outside the list.
QString entry(const QStringList& list, long long value) {
    if (value < 1 || value > list.size()) {
        return {};
    }
    return list.at(static_cast<qsizetype>(value - 1));
}

// The default case takes both known situations, not every record: one stored as 0 or 3 is left out
// of the report whatever is chosen.
bool passes(int situation, long long situacao) {
    switch (situation) {
        case 1:
            return situacao == 1;
        case 2:
            return situacao == 2;
        default:
            return situacao == 1 || situacao == 2;
    }
}

// Must agree with the order set in WN_IMPAGENDA, because the end test in printReport relies on
// records arriving by ascending value of this field.
const char* comparedDate(int situation) {
    return situation == 2 ? "dataliga" : "data";
}

// Advances `row` past the header: from 10 the texts fall on 12, 16, 20, 24 and 28, the lower rule
// on 32, and the first record starts at 34. Changing a step here changes how many records fit on a
// page.
void printHeader(forms::PrintJob& job, double& row, int page, const ReportSelection& selection) {
    job.line(row, kRuleFrom, kRuleTo, kRulePen);
    row += 2;
    job.text(row, 15, QStringLiteral("Data: ") + dateText(platform::clock().today()), kHeaderFont);
    job.text(row, 160, QStringLiteral("Página: ") + QString::number(page), kHeaderFont);
    row += kStep;
    job.text(row, 15, QStringLiteral("RELATÓRIO DE AGENDAMENTOS E LIGAÇÕES"), kHeaderFont);
    row += kStep;
    job.text(row, 15,
             QStringLiteral("Período: ") + dateText(selection.start) + QStringLiteral(" a ") +
                 dateText(selection.end),
             kHeaderFont);
    row += kStep;
    for (const Column& c : kColumns) {
        job.text(row, c.col, QString::fromUtf8(c.title), kLineFont);
    }
    row += kStep;
    job.text(row, 15, QStringLiteral("Assunto"), kSubjectFont);
    row += kStep;
    job.line(row, kRuleFrom, kRuleTo, kRulePen);
    row += 2;
}

void printDetail(forms::PrintJob& job, double& row, const store::WorkArea& area) {
    // Without a call date the whole cell stays empty, even if a call time is stored.
    const std::string called = area.getD("dataliga");
    // The values stand in the order of kColumns, since title and value are matched by index alone.
    const std::array<QString, kColumns.size()> values{
        storedDate(area.getD("data")),
        storedText(area, "hora"),
        storedText(area, "cliente", 20),
        called.empty() ? QString() : storedDate(called) + QLatin1Char(' ') + storedText(area, "horaliga"),
        entry(environment::VETAGENDA, area.getN("tipo")),
        storedText(area, "nomefunc", 30),
        entry(environment::VETSITUACAO, area.getN("situacao"))};
    for (std::size_t i = 0; i < kColumns.size(); ++i) {
        // Each value within its column: up to the next one (the last up to the rules' end).
        const double end = i + 1 < kColumns.size() ? kColumns[i + 1].col : kRuleTo;
        job.textWithin(row, kColumns[i].col, values[i], kLineFont, end - kColumns[i].col);
    }
    const QString subject = subjectText(area);
    // A record without a subject takes one line of 4 mm, one with a subject takes two, so the
    // height of a record varies.
    if (!subject.isEmpty()) {
        row += kStep;
        job.textWithin(row, kSubjectCol, subject, kSubjectFont, kRuleTo - kSubjectCol);
    }
    row += kStep;
}

QString progressText(const store::WorkArea& area) {
    const long long code = area.getN("codigo");
    return QStringLiteral("Imprimindo: ") + storedDate(area.getD("data")) + QLatin1Char(' ') +
           QString::number(code).rightJustified(6, QLatin1Char('0')) + QLatin1Char('-') +
           storedText(area, "cliente", 20);
}

// The appointments table opened again with its indexes: a position of the run's own.
std::unique_ptr<store::WorkArea> openReader() {
    const store::WorkArea& shared = store::workspace().get("agendar");
    auto area = std::make_unique<store::WorkArea>();
    if (!area->open(shared.path(), store::OpenMode::Shared)) {
        throw store::StoreError(shared.path(), "the appointments table could not be opened for the report");
    }
    const QString folder = QFileInfo(QString::fromStdString(shared.path())).absolutePath();
    std::vector<std::string> indexes;
    for (const environment::IndexFile& index : environment::sharedTable("agendar").indexes) {
        const QString wanted = platform::joinPath(folder, QString::fromLatin1(index.file));
        const QString found = platform::findExisting(wanted);
        // An index file that is not found still adds its expected path. Leaving it out would move
        // the later ones up, and the order numbers used in WN_IMPAGENDA would then point at other
        // indexes.
        indexes.push_back((found.isEmpty() ? wanted : found).toStdString());
    }
    area->setIndex(indexes);
    return area;
}

template <class T>
T* field(const char* name) {
    return forms::control<T>(kWindow, QString::fromLatin1(name));
}

void refuse(const char* text, const char* focus) {
    funcoes::ERRO(QString::fromUtf8(text));
    // The control is looked up after the message has been shown, so nothing is focused if the
    // window is gone by then.
    if (QWidget* w = forms::findControl(kWindow, QString::fromLatin1(focus))) {
        w->setFocus();
    }
}

void setProgress(const QString& text) {
    if (auto* label = field<QLabel>("lbimprimir")) {
        label->setText(text);
    }
}

}  // namespace

bool reportRunning() {
    return g_running;
}

QString totalText(long count) {
    QString digits = QString::number(count);
    // Works from the right, so the dots already inserted do not shift the positions still to come:
    // 1234567 first becomes "1234.567", then "1.234.567". With three digits or fewer the loop does
    // not run.
    for (auto i = digits.size() - 3; i > 0; i -= 3) {
        digits.insert(i, QLatin1Char('.'));
    }
    return digits.rightJustified(10, QLatin1Char(' '));
}

// Expects `area` to stand on a record inside the period, in the order of the compared date: the
// current record is printed before any limit is tested, and only the following ones are checked
// against the end. Returns the number of records printed, which can be 0 when none has the chosen
// situation; the header and the total are printed even then. `progress` may be empty.
long printReport(store::WorkArea& area, const ReportSelection& selection, forms::PrintJob& job,
                 const std::function<void(const QString&)>& progress) {
    const std::string endKey = selection.end.toString(QStringLiteral("yyyyMMdd")).toStdString();
    const char* compared = comparedDate(selection.situation);
    int page = 1;
    double row = kTopRow;
    bool headerDue = true;
    long count = 0;
    for (;;) {
        if (headerDue) {
            job.startPage();
            printHeader(job, row, page, selection);
            headerDue = false;
        }
        if (passes(selection.situation, area.getN("situacao"))) {
            if (progress) {
                progress(progressText(area));
            }
            printDetail(job, row, area);
            ++count;
        }
        area.skip();
        // Dates in yyyymmdd form sort as text in calendar order, so a plain comparison is enough.
        // As the records come in that order, the first one past the end closes the report.
        if (area.eof() || area.getD(compared) > endKey) {
            row += kStep;
            job.text(row, 15, QStringLiteral("TOTAL"), kTotalFont);
            job.text(row, 40, totalText(count), kTotalFont, forms::PrintAlign::Right);
            job.endPage();
            return count;
        }
        // Tested only after a record is complete, so its two lines are never split between pages.
        // One-line records starting at 34 reach 198 after the 41st, which ends the page. The new
        // page is only marked as due, and since the end of the period is tested first, no page
        // with a header alone follows the last record.
        if (row >= kPageBreakRow) {
            row = kTopRow;
            job.endPage();
            ++page;
            headerDue = true;
        }
    }
}

void WN_IMPAGENDA() {
    // Leaves quietly when a run is already going on or the report window is not open.
    if (g_running || !forms::windowExists(kWindow)) {
        return;
    }
    const Running running;
    auto* startBox = field<forms::DateBox>("txdatainicial");
    auto* endBox = field<forms::DateBox>("txdatafinal");
    auto* preview = field<QCheckBox>("txvisualizar");
    auto* situation = field<forms::ComboBox>("txsituacao");
    if (startBox == nullptr || endBox == nullptr || preview == nullptr || situation == nullptr) {
        return;
    }
    ReportSelection selection;
    selection.start = startBox->date();
    selection.end = endBox->date();
    selection.situation = situation->value();

    if (!selection.start.isValid()) {
        refuse("A Data Inicial é obrigatória. Por favor digite a Data Inicial.", "txdatainicial");
        return;
    }
    if (!selection.end.isValid()) {
        refuse("A Data Final é obrigatória. Por favor digite a Data Final.", "txdatafinal");
        return;
    }
    if (selection.end < selection.start) {
        refuse("A Data Final não pode ser menor que a Data Inicial.", "txdatafinal");
        return;
    }

    const std::unique_ptr<store::WorkArea> area = openReader();
    // Order 2 goes with the call date and order 1 with the appointment date, the same choice that
    // comparedDate makes.
    area->setOrder(selection.situation == 2 ? 2 : 1);
    area->seek(selection.start.toString(QStringLiteral("yyyyMMdd")).toStdString(), true);
    const std::string endKey = selection.end.toString(QStringLiteral("yyyyMMdd")).toStdString();
    // The seek may land after the period or at the end of the table, and printReport would print
    // that record unchecked. Only dates are tested here: a period whose records all have another
    // situation still goes on to print, with a total of 0.
    if (area->eof() || area->getD(comparedDate(selection.situation)) > endKey) {
        refuse("Não há Agendamentos ou Ligações para o período informado.", "txdatafinal");
        return;
    }

    // The printer is asked for only once there is something in the period, so a refused period
    // never brings up the choice.
    const forms::ChosenPrinter printer = forms::choosePrinter(QStringLiteral("AGENDAMENTO.pdf"));
    if (!printer.chosen()) {
        refuse("Não há impressora selecionada.", "txdatafinal");
        return;
    }
    forms::PrintJob job;
    if (!job.open(printer, forms::PrintSetup{2, 9, -1}, preview->isChecked())) {
        refuse("Impressão cancelada pelo usuário.", "txdatafinal");
        return;
    }
    job.startDocument(QStringLiteral("AGENDAMENTO"));
    {
        // The run writes the printer's file: the person's input is dropped until it is whole, and
        // the windows keep painting the progress.
        const forms::BusyWindows busy;
        forms::MessagePump pump;
        pump.run();
        // The label is changed before the tick so that the pump can paint the new text before the
        // next record is printed.
        printReport(*area, selection, job, [&pump](const QString& text) {
            setProgress(text);
            pump.tick();
        });
        // A direct print is finished here, while input is still being dropped. A preview has to
        // wait until `busy` is gone, because the person must be able to use it.
        if (!job.previewMode()) {
            job.endDocument();
        }
    }
    if (job.previewMode()) {
        job.endDocument();  // the preview, from which the person prints
    }
    // Puts the label back to its resting text, which the run had replaced with the last record
    // printed.
    setProgress(QStringLiteral("Imprimir"));
    forms::letPendingMessagesRun();
}

}  // namespace appointments
