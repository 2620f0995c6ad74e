/*
 * Runs a print job from opening a printer or PDF file to the finished document, recording pages in
 * a PrintDocument on the way. When a page ends it goes to one of three places: an installed
 * PrintOutput, the printer at once, or, for a preview, nowhere until endDocument shows the kept
 * pages. The calls run open, startDocument, pages, endDocument; texts and lines start a page
 * themselves when none is open. The installed output is a single global pointer that scoped
 * objects set and restore, and jobs look it up at each step, so it should not change in the middle
 * of a job.
 */
#include "forms/print_job.h"

#include <QAction>
#include <QActionGroup>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QScreen>
#include <QToolBar>

#include "forms/busy.h"
#include "forms/form_registry.h"
#include "forms/message_pump.h"
#include "forms/modal_window.h"

namespace forms {

namespace {

// Not owned; null means that jobs use a real printer, a PDF file or the preview window.
PrintOutput* g_output = nullptr;

QPageSize pageSize(int paper) {
    switch (paper) {
        case 1:
            return QPageSize(QPageSize::Letter);
        case 5:
            return QPageSize(QPageSize::Legal);
        case 8:
            return QPageSize(QPageSize::A3);
        default:
            return QPageSize(QPageSize::A4);
    }
}

// Dots per inch for a quality code: the draft and low qualities are coarser, positive codes are
// resolutions.
int resolution(int quality) {
    switch (quality) {
        case -1:
            return 300;
        case -2:
            return 300;
        case -3:
            return 600;
        case -4:
            return 1200;
        default:
            // A code of 0 or a negative one not listed above, such as -5, gives 600.
            return quality > 0 ? quality : 600;
    }
}

// Paints every page; pump, when given, lets window messages run on its budget between pages.
void paintAll(const PrintDocument& document, QPrinter* printer, MessagePump* pump) {
    QPainter painter;
    // Nothing is painted when the printer cannot be started, and the caller is not told.
    if (!painter.begin(printer)) {
        return;
    }
    for (int page = 0; page < document.pageCount(); ++page) {
        // begin() already stands on the first sheet, so a new one is asked for just from the
        // second page on; otherwise a blank sheet would come first.
        if (page > 0) {
            printer->newPage();
        }
        document.paint(painter, page);
        if (pump != nullptr) {
            pump->tick();
        }
    }
    painter.end();
}

// Qt's preview window over the recorded pages. Its print button prints them on the printer that
// was chosen already, without a second printer dialog; page set-up is the program's.
void showPreview(const PrintDocument& document, QPrinter& printer) {
    // Taken before the dialog exists, so that the owner is the window the preview opens over; the
    // dialog then gets that same window as its parent.
    const KeyboardBack back;
    QPrintPreviewDialog dialog(&printer, back.owner());
    dialog.setObjectName(QStringLiteral("janelavisualiza"));
    MessagePump* printing = nullptr;  // while the print button's run is on
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, [&](QPrinter* target) {
        // Three cases meet here: during the print button's run its pump is passed on, while the
        // preview is merely visible there is no pump, and before it is visible the branch below
        // makes its own.
        if (printing != nullptr || dialog.isVisible()) {
            // Drawn again while the preview shows its pages: no messages run, since the pages shown
            // go away under the drawing.
            paintAll(document, target, printing);
            return;
        }
        // The pages drawn for the preview as it opens, under a wait.
        const BusyWindows busy;
        MessagePump pump;
        pump.run();
        paintAll(document, target, &pump);
    });
    auto* widget = dialog.findChild<QPrintPreviewWidget*>();
    const QString printText = QCoreApplication::translate("QPrintPreviewDialog", "Print");
    const QString setupText = QCoreApplication::translate("QPrintPreviewDialog", "Page setup");
    for (QAction* action : dialog.findChildren<QAction*>()) {
        // The actions are found by their captions, looked up in Qt's own translation context so
        // that the match also works in a translated program.
        if (action->text() == setupText) {
            action->setVisible(false);
        } else if (action->text() == printText && widget != nullptr) {
            action->setObjectName(QStringLiteral("acaoimprime"));
            action->setShortcut(QKeySequence::Print);
            // Qt's own handling, which would ask for a printer again, is detached from the action
            // and from its group, since a group passes on its actions' signals too.
            QObject::disconnect(action, nullptr, &dialog, nullptr);
            if (QActionGroup* group = action->actionGroup()) {
                QObject::disconnect(group, nullptr, &dialog, nullptr);
            }
            QObject::connect(action, &QAction::triggered, &dialog, [&dialog, widget, &printing] {
                {
                    // The pages go to the printer: the person's input is dropped meanwhile, and
                    // the windows keep painting.
                    const BusyWindows busy;
                    MessagePump pump;
                    pump.run();
                    // print() asks for the pages through the paint handler above, which finds this
                    // pump by the shared pointer. It is cleared before the pump goes out of scope,
                    // so that a later redraw does not use a dead one.
                    printing = &pump;
                    widget->print();
                    printing = nullptr;
                }
                // Outside the inner block, so the wait is over before the preview closes.
                dialog.accept();
            });
        }
    }
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // Nine tenths of the area left free by task bars: 1920 by 1040 gives 1728 by 936.
        dialog.resize(area.width() * 9 / 10, area.height() * 9 / 10);
        dialog.move(area.center() - QPoint(dialog.width() / 2, dialog.height() / 2));
    }
    dialog.exec();
}

}  // namespace

// The painter is declared after the printer and therefore destroyed before it, as it must not
// outlive the device it paints on.
struct PrintJob::Output {
    QPrinter printer{QPrinter::HighResolution};
    QPainter painter;
    bool failed = false;
};

PrintJob::PrintJob() = default;

PrintJob::~PrintJob() {
    // A job dropped without endDocument() still has its painting ended here, while the printer
    // exists.
    if (m_output && m_output->painter.isActive()) {
        m_output->painter.end();
    }
}

// The former output and pages are let go before anything is checked, so after a failed open() the
// job is closed, not left on its earlier printer.
bool PrintJob::open(const ChosenPrinter& printer, const PrintSetup& setup, bool preview) {
    m_output.reset();
    m_document = PrintDocument();
    m_document.setSetup(setup);
    m_preview = preview;
    m_pagesEnded = 0;
    if (!printer.chosen()) {
        return false;
    }
    if (g_output != nullptr) {
        if (!g_output->prepare(printer, setup, preview)) {
            return false;
        }
        // With an installed output this object just marks the job as open; its printer is neither
        // set up nor painted on.
        m_output = std::make_unique<Output>();
        return true;
    }
    auto output = std::make_unique<Output>();
    QPrinter& p = output->printer;
    if (printer.toPdf()) {
        if (pdfFileProblem(printer.pdfFile)) {
            return false;
        }
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(printer.pdfFile);
    } else {
        p.setPrinterName(printer.name);
        // The name is read back because a valid printer need not be the one asked for.
        if (!p.isValid() || p.printerName() != printer.name) {
            return false;
        }
    }
    p.setResolution(resolution(setup.quality));
    // Full page and zero margins put the origin at the paper's corner, from which rows and columns
    // are measured.
    p.setFullPage(true);
    const QPageLayout layout(pageSize(setup.paper),
                             setup.orientation == 2 ? QPageLayout::Landscape : QPageLayout::Portrait,
                             QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    p.setPageLayout(layout);
    // Handed over as the last step, so the early returns above leave isOpen() false.
    m_output = std::move(output);
    return true;
}

bool PrintJob::isOpen() const {
    return static_cast<bool>(m_output);
}

// Belongs before the first page ends: that is when painting on the printer begins, and the
// document name should be set by then.
void PrintJob::startDocument(const QString& jobName) {
    m_document.setJobName(jobName);
    if (m_output && g_output == nullptr) {
        m_output->printer.setDocName(jobName);
    }
}

void PrintJob::startPage() {
    // A page still open is ended first, which also counts it and sends it to the output.
    if (m_pageOpen) {
        endPage();
    }
    m_document.newPage();
    m_pageOpen = true;
}

void PrintJob::text(double row, double col, const QString& text, const PrintFont& font, PrintAlign align) {
    if (!m_pageOpen) {
        startPage();
    }
    const std::uint8_t index = m_document.fontIndex(font);
    m_document.lastPage().addText(row, col, text, index, align);
}

void PrintJob::textWithin(double row, double col, const QString& text, const PrintFont& font, double width) {
    if (!m_pageOpen) {
        startPage();
    }
    // The font is registered at its full size; the narrowing travels separately as the text's
    // stretch.
    const std::uint8_t index = m_document.fontIndex(font);
    const FittedText fitted = fitToWidth(text, font, width);
    m_document.lastPage().addText(row, col, fitted.text, index, PrintAlign::Left, width, fitted.stretch);
}

void PrintJob::line(double row, double fromCol, double toCol, double pen) {
    if (!m_pageOpen) {
        startPage();
    }
    m_document.lastPage().addLine(row, fromCol, toCol, pen);
}

void PrintJob::endPage() {
    // Does nothing without an open page, so startPage() and endDocument() can rely on it, and a
    // page is not sent twice.
    if (!m_pageOpen) {
        return;
    }
    m_pageOpen = false;
    ++m_pagesEnded;
    m_document.lastPage().squeeze();
    // Straight to the printer this is 0 for page after page, since the pages are dropped below;
    // pagesEnded() holds the running count.
    const int last = m_document.pageCount() - 1;
    // Without an output the page stays recorded in the document and still counts as ended.
    if (!m_output) {
        return;
    }
    if (g_output != nullptr) {
        g_output->pageEnded(m_document, last);
    } else if (!m_preview && !m_output->failed) {
        // Straight to the printer: paint the page now and let it go.
        Output& out = *m_output;
        // The first page starts the painter and with it the print run; later ones ask for a new
        // sheet. After a failed start the flag keeps further pages from trying again.
        if (!out.painter.isActive()) {
            out.failed = !out.painter.begin(&out.printer);
        } else {
            out.printer.newPage();
        }
        if (!out.failed) {
            m_document.paint(out.painter, last);
        }
    }
    if (!m_preview) {
        // Dropped even when painting failed, so a long run does not pile up pages. The fonts
        // remain, and later pages go on using their indexes.
        m_document.dropPages();
    }
}

bool PrintJob::endDocument() {
    // Ends a page left open, so the last one is not lost.
    endPage();
    if (!m_output) {
        return false;
    }
    if (g_output != nullptr) {
        g_output->documentEnded(m_document, m_preview);
        return true;
    }
    Output& out = *m_output;
    if (m_preview) {
        // Blocks until the preview closes. Nothing sets the failed flag in this mode, so the
        // result is true whether or not the person printed.
        showPreview(m_document, out.printer);
    } else if (out.painter.isActive()) {
        // end() comes first so that it runs even when an earlier failure is already noted. With no
        // page ended the painter never started, and this step is skipped.
        out.failed = !out.painter.end() || out.failed;
    }
    return !out.failed;
}

// Nested outputs must go in the reverse order of their making, since each restores the pointer it
// found.
ScopedPrintOutput::ScopedPrintOutput(PrintOutput& output) : m_previous(g_output) {
    g_output = &output;
}

ScopedPrintOutput::~ScopedPrintOutput() {
    g_output = m_previous;
}

RecordedPrints::RecordedPrints() : m_previous(g_output) {
    g_output = this;
}

RecordedPrints::~RecordedPrints() {
    g_output = m_previous;
}

bool RecordedPrints::prepare(const ChosenPrinter& printer, const PrintSetup& setup, bool preview) {
    // A refused job leaves no entry in jobs, and the open() that asked returns false.
    if (refuse) {
        return false;
    }
    Job job;
    job.printer = printer;
    job.setup = setup;
    job.preview = preview;
    jobs.push_back(std::move(job));
    return true;
}

void RecordedPrints::pageEnded(const PrintDocument& document, int page) {
    if (jobs.empty()) {
        return;
    }
    jobs.back().jobName = document.jobName();
    // Texts and lines are copied out because a job that is not a preview drops the page right
    // after this call.
    jobs.back().pages.push_back(Page{document.texts(page), document.lines(page)});
}

void RecordedPrints::documentEnded(const PrintDocument& document, bool preview) {
    if (jobs.empty()) {
        return;
    }
    jobs.back().jobName = document.jobName();
    jobs.back().ended = true;
    if (preview && onPreview) {
        // Runs inside endDocument(), with the preview's pages still in the document, so the
        // callback can read or paint them.
        onPreview(document);
    }
}

}  // namespace forms
