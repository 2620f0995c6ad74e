/*
 * Prints the contacts as a paged table, walking "agenda" from its top to its end. The entry
 * routine remembers the current record, lets the person choose a printer and opens the job before
 * a page is recorded. The recording loop keeps one running row position, which the header, the
 * contact lines and the page break share. The work area is put back on its record when the routine
 * ends, whichever way it ends.
 */
#include "contacts/phone_list.h"

#include <array>

#include "forms/busy.h"
#include "forms/message_pump.h"
#include "forms/print_job.h"
#include "forms/printer_choice.h"
#include "funcoes/msgbox.h"
#include "globals/globals.h"
#include "platform/codepage.h"
#include "store/work_area.h"
#include "store/workspace.h"

namespace contacts {

namespace {

constexpr double kFirstRow = 5;
// The header takes rows 5 to 17, so contacts stand at 17, 21 and so on; the 45th is at 193, and
// the next position, 197, passes this limit and ends the page.
constexpr double kPageBreakRow = 195;  // page height 200 less 5
constexpr double kLineFrom = 10;
constexpr double kLineTo = 290;
constexpr double kPen = 0.05;
constexpr double kLineStep = 4;

struct Column {
    double col;
    const char* title;
    const char* field;
};

// In order of position: a column's width is the distance to the next entry, so "Nome" gets 110 -
// 10 = 100 and "E-Mail", the last, 290 - 250 = 40.
constexpr std::array<Column, 6> kColumns{{{10, "Nome", "un_nometel"},
                                          {110, "Celular 1", "un_celutel"},
                                          {145, "Celular 2", "celutel2"},
                                          {180, "Celular 3", "celutel3"},
                                          {215, "Escritório", "un_teletel"},
                                          {250, "E-Mail", "un_amaitel"}}};

const forms::PrintFont kCompanyFont{QStringLiteral("Arial"), 10, false, false};
const forms::PrintFont kLineFont{QStringLiteral("Arial"), 8, false, false};

// Puts the work area back on a record however the list ends.
class BackToRecord {
  public:
    // Keeps a reference, so the work area has to outlive this object.
    explicit BackToRecord(store::WorkArea& area) : m_area(area), m_recno(area.recNo()) {}
    ~BackToRecord() {
        // An exception leaving a destructor would end the program, so a failing goTo is swallowed.
        try {
            m_area.goTo(m_recno);
        } catch (...) {
            // The table went away under the list: nothing to go back to.
        }
    }
    BackToRecord(const BackToRecord&) = delete;
    BackToRecord& operator=(const BackToRecord&) = delete;

  private:
    store::WorkArea& m_area;
    store::RecNo m_recno;
};

// A stored field without its trailing blanks.
QString fieldText(const store::WorkArea& agenda, int index) {
    // The view is shortened without touching the record, and the text is converted before the
    // function returns, so no view into the record's bytes gets out.
    std::string_view bytes = agenda.fieldView(index);
    while (!bytes.empty() && bytes.back() == ' ') {
        bytes.remove_suffix(1);
    }
    return platform::fromAnsi(bytes);
}

// Advances the caller's row past the header: from 5 the lines fall at 9 and 15, the titles at 11,
// and the first contact at 17.
void printHeader(forms::PrintJob& job, double& row, const QString& company) {
    job.startPage();
    job.text(row, 100, company, kCompanyFont);
    row += 4;
    job.line(row, kLineFrom, kLineTo, kPen);
    row += 2;
    for (const Column& c : kColumns) {
        job.text(row, c.col, QString::fromUtf8(c.title), kLineFont);
    }
    row += 4;
    job.line(row, kLineFrom, kLineTo, kPen);
    row += 2;
}

// Records a page for every contact from the current one on. Meanwhile the person's input is dropped
// and the windows keep painting.
void recordPages(forms::PrintJob& job, store::WorkArea& agenda) {
    const forms::BusyWindows busy;
    forms::MessagePump pump;
    pump.run();
    std::array<int, kColumns.size()> fields{};
    for (std::size_t i = 0; i < kColumns.size(); ++i) {
        // Looked up once, so the loop reads fields by index instead of searching by name for each
        // contact.
        fields[i] = agenda.fieldIndex(kColumns[i].field);
    }
    const QString company = environment::C_EMPRESA.trimmed();
    double row = kFirstRow;
    long count = 0;
    bool headerDue = true;
    // The body prints before it tests for the end, so the caller must have made sure that there is
    // at least one contact.
    for (;;) {
        // A page is started when a contact is ready for it, so a page break alone does not open a
        // new one.
        if (headerDue) {
            printHeader(job, row, company);
            headerDue = false;
        }
        for (std::size_t i = 0; i < kColumns.size(); ++i) {
            // Each value within its column: up to the next one (the last up to the lines' end).
            const double end = i + 1 < kColumns.size() ? kColumns[i + 1].col : kLineTo;
            job.textWithin(row, kColumns[i].col, fieldText(agenda, fields[i]), kLineFont,
                           end - kColumns[i].col);
        }
        ++count;
        pump.tick();
        row += kLineStep;
        agenda.skip();
        if (agenda.eof()) {
            job.text(row, 50, QStringLiteral("Quantidade de Contatos"), kLineFont, forms::PrintAlign::Right);
            job.text(row, 52, QString::number(count), kLineFont);
            row += kLineStep;
            break;
        }
        if (row >= kPageBreakRow) {
            job.line(row, kLineFrom, kLineTo, kPen);
            job.endPage();
            row = kFirstRow;
            headerDue = true;
        }
    }
    job.line(row, kLineFrom, kLineTo, kPen);
    job.endPage();
}

}  // namespace

void WN_IMPAGENDA() {
    store::WorkArea& agenda = store::workspace().get("agenda");
    // Made before goTop, so it remembers the person's record; the early returns below restore it
    // too.
    const BackToRecord back(agenda);
    agenda.goTop();
    if (agenda.eof()) {
        funcoes::ERRO(QStringLiteral("Não há dados para imprimir."));
        return;
    }

    const forms::ChosenPrinter printer = forms::choosePrinter(QStringLiteral("KORVINE.pdf"));
    // Leaving the printer box without a choice ends the routine without a message.
    if (!printer.chosen()) {
        return;
    }
    forms::PrintJob job;
    if (!job.open(printer, forms::PrintSetup{2, 9, -1}, true)) {
        return;
    }
    job.startDocument(QStringLiteral("KORVINE"));

    recordPages(job, agenda);
    job.endDocument();  // the preview, from which the person prints
}

}  // namespace contacts
