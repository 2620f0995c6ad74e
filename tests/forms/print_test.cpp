/*
 * Exercises printing from end to end: pages recorded by a job, real PDF files, the preview window,
 * the fitting of a text into a width, and the box that chooses a printer. A job is opened, given
 * pages between startDocument() and endDocument(), and its result read back either from a
 * RecordedPrints held in scope or from the finished PDF. The preview and the printer box block in
 * modal loops, so a test that drives them queues its step with whenWindow() before the blocking
 * call. Steps pass what they saw to captured locals, which are checked after that call returns.
 */
#include <gtest/gtest.h>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPrintPreviewWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>

#include "forms/busy.h"
#include "forms/print_document.h"
#include "forms/print_job.h"
#include "forms/printer_choice.h"
#include "platform/file_writes.h"
#include "support/gui_driving.h"
#include "support/pdf_support.h"
#include "support/window_fit.h"

namespace {

using forms::ChosenPrinter;
using forms::PrintAlign;
using forms::PrintFont;
using forms::PrintJob;

// Runs step on the visible window of that name as soon as it opens (inside a modal exec()).
void whenWindow(const QString& name, std::function<void(QWidget*)> step) {
    // The window does not exist yet when this is called, so a timer looks for it every 10 ms from
    // whichever event loop is then running. It has no parent and disposes of itself on both ways
    // out.
    auto* timer = new QTimer;
    auto started = std::make_shared<QElapsedTimer>();
    started->start();
    QObject::connect(timer, &QTimer::timeout, [timer, started, name, step] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->isVisible() && w->objectName() == name) {
                // Stopped before the step runs, because a step may run an event loop of its own
                // and the timer would then find the window and start the step again. deleteLater()
                // is needed since this code runs inside the timer's own signal.
                timer->stop();
                timer->deleteLater();
                step(w);
                // Leaves the loop at once: the step may have closed or destroyed windows whose
                // pointers are still in the list being walked.
                return;
            }
        }
        // After 20 seconds the test is failed and the modal window in the way is closed, so that
        // the blocked exec() can return instead of hanging the run.
        if (started->elapsed() > 20000) {
            ADD_FAILURE() << "no window " << name.toStdString();
            timer->stop();
            timer->deleteLater();
            if (QWidget* modal = QApplication::activeModalWidget()) {
                modal->close();
            }
        }
    });
    timer->start(10);
}

const PrintFont kArial8{QStringLiteral("Arial"), 8, false, false};
// Both flags set give the bold italic face, which the PDF test finds as
// LiberationSerif-BoldItalic.
const PrintFont kTimesBold{QStringLiteral("Times New Roman"), 12, true, true};

// Two pages: a title, a right-aligned count and lines.
void printSample(PrintJob& job) {
    // The calls must keep this nesting: document, then page, then texts and lines, then the end of
    // the page. The caller opens the job before and ends the document after, so that it can look
    // at the state in between.
    job.startDocument(QStringLiteral("AMOSTRA"));
    job.startPage();
    // Row comes first, then column, both in millimetres: this text starts 5 mm down and 100 mm
    // across.
    job.text(5, 100, QStringLiteral("ACME LTDA"), PrintFont{QStringLiteral("Arial"), 10, false, false});
    // A line lies on one row, here 9, runs from column 10 to column 290 and ends with its pen
    // width.
    job.line(9, 10, 290, 0.05);
    job.text(17, 10, QStringLiteral("Nome"), kArial8);
    // Empty on purpose: the recorded page is expected to hold three texts although four are sent.
    job.text(17, 110, QString(), kArial8);
    // With right alignment the column is where the text ends, so its last letter stops at 50 mm.
    job.text(21, 50, QStringLiteral("Quantidade"), kArial8, PrintAlign::Right);
    job.endPage();
    job.startPage();
    job.text(40, 60, QStringLiteral("Segunda"), kTimesBold);
    job.line(50, 10, 280, 0.2);
    job.endPage();
}

TEST(PrintJob, RecordsEveryTextAndLineOfEachPageInItsPlace) {
    // Must be in place before open(): while it lives, jobs are collected in its list, so no
    // printer called "Laser" has to be installed.
    forms::RecordedPrints prints;
    PrintJob job;
    // The setup holds orientation, paper and quality in that order; the PDF test shows that 2 and
    // 9 give landscape A4. The last argument asks for a preview.
    ASSERT_TRUE(job.open(ChosenPrinter{QStringLiteral("Laser"), {}}, forms::PrintSetup{2, 9, -1}, false));
    printSample(job);
    EXPECT_TRUE(job.endDocument());

    ASSERT_EQ(prints.jobs.size(), 1U);
    const auto& recorded = prints.jobs[0];
    EXPECT_EQ(recorded.printer.name, QStringLiteral("Laser"));
    EXPECT_EQ(recorded.setup.orientation, 2);
    EXPECT_EQ(recorded.setup.paper, 9);
    EXPECT_EQ(recorded.setup.quality, -1);
    EXPECT_FALSE(recorded.preview);
    EXPECT_TRUE(recorded.ended);
    EXPECT_EQ(recorded.jobName, QStringLiteral("AMOSTRA"));
    ASSERT_EQ(recorded.pages.size(), 2U);

    const auto& first = recorded.pages[0];
    // Fatal, unlike the checks after it, because they index into the list. The empty text was sent
    // third, so "Quantidade" moves up to index 2.
    ASSERT_EQ(first.texts.size(), 3U) << "an empty text leaves nothing on the page";
    EXPECT_EQ(first.texts[0].text, QStringLiteral("ACME LTDA"));
    EXPECT_DOUBLE_EQ(first.texts[0].row, 5);
    EXPECT_DOUBLE_EQ(first.texts[0].col, 100);
    EXPECT_EQ(first.texts[0].font.size, 10);
    EXPECT_EQ(first.texts[2].text, QStringLiteral("Quantidade"));
    EXPECT_EQ(first.texts[2].align, PrintAlign::Right);
    ASSERT_EQ(first.lines.size(), 1U);
    EXPECT_DOUBLE_EQ(first.lines[0].row, 9);
    EXPECT_DOUBLE_EQ(first.lines[0].toCol, 290);
    // The pen is compared with a tolerance, the positions are not: 0.05 has no exact binary form,
    // while 9 and 290 do.
    EXPECT_NEAR(first.lines[0].pen, 0.05, 1e-6);

    const auto& second = recorded.pages[1];
    ASSERT_EQ(second.texts.size(), 1U);
    EXPECT_TRUE(second.texts[0].font == kTimesBold);
    EXPECT_NEAR(second.lines[0].pen, 0.2, 1e-6);
    EXPECT_EQ(job.pagesEnded(), 2);
    // Once printed, document() holds no pages while pagesEnded() still says 2, so a count wanted
    // after the end has to come from pagesEnded().
    EXPECT_EQ(job.document().pageCount(), 0) << "pages printed straight away are let go";
}

TEST(PrintJob, KeepsThePagesForThePreviewAndShowsItAtTheEnd) {
    forms::RecordedPrints prints;
    // Starts at -1 so that a preview not shown yet can be told from a preview of no pages.
    int previewPages = -1;
    // Called in place of the preview window, while the document still holds its pages.
    prints.onPreview = [&previewPages](const forms::PrintDocument& document) {
        previewPages = document.pageCount();
    };
    PrintJob job;
    ASSERT_TRUE(job.open(ChosenPrinter{QStringLiteral("Laser"), {}}, forms::PrintSetup{}, true));
    printSample(job);
    // Both pages are finished by now, yet nothing has been shown: it is endDocument() that brings
    // up the preview.
    EXPECT_EQ(previewPages, -1);
    job.endDocument();
    EXPECT_EQ(previewPages, 2);
    EXPECT_TRUE(prints.jobs.at(0).preview);
}

TEST(PrintJob, NoPrinterChosenOrOneThatCannotBePreparedOpensNothing) {
    // No recorder is in scope for the first three attempts, so they go through the real choice of
    // a printer or a file.
    PrintJob job;
    EXPECT_FALSE(job.open(ChosenPrinter{}, forms::PrintSetup{}, false));
    EXPECT_FALSE(
        job.open(ChosenPrinter{QStringLiteral("Impressora que não existe"), {}}, forms::PrintSetup{}, false));
    QTemporaryDir dir;
    // Neither of the two folders exists, so the file cannot be created; the check on the file
    // makes sure the failed open() left nothing behind.
    const QString unwritable = dir.filePath(QStringLiteral("falta/pasta/x.pdf"));
    EXPECT_FALSE(job.open(ChosenPrinter{forms::pdfPrinterName(), unwritable}, forms::PrintSetup{}, false));
    EXPECT_FALSE(QFile::exists(unwritable));
    forms::RecordedPrints prints;
    // With refuse set, even the recorder turns down a printer name that it accepts in the other
    // tests.
    prints.refuse = true;
    EXPECT_FALSE(job.open(ChosenPrinter{QStringLiteral("Laser"), {}}, forms::PrintSetup{}, false));
    // Ending a job that did not open has to report failure as well, so a caller who missed the
    // first result still learns that nothing was printed.
    EXPECT_FALSE(job.endDocument());
}

// The real path into a PDF file: A4 landscape pages, texts where the job put them in millimetres, a
// right-aligned text ending at its column, Arial drawn by its Liberation twin.
TEST(PrintJob, PrintsIntoAPdfFileOnA4LandscapeWithTextsInTheirPlaces) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("amostra.pdf"));
    PrintJob job;
    ASSERT_TRUE(job.open(ChosenPrinter{forms::pdfPrinterName(), path}, forms::PrintSetup{2, 9, -1}, false));
    printSample(job);
    ASSERT_TRUE(job.endDocument());

    EXPECT_EQ(pdf_support::pages(path), 2);
    // A4 is 210 by 297 mm, which is 595 by 842 points; landscape puts the longer side first.
    EXPECT_TRUE(pdf_support::info(path, QStringLiteral("Page size")).startsWith(QLatin1String("842 x 595")))
        << pdf_support::info(path, QStringLiteral("Page size")).toStdString();
    EXPECT_EQ(pdf_support::info(path, QStringLiteral("Title")), QStringLiteral("AMOSTRA"));
    EXPECT_TRUE(pdf_support::pageText(path, 1).contains(QLatin1String("ACME LTDA")));
    EXPECT_TRUE(pdf_support::pageText(path, 2).contains(QLatin1String("Segunda")));
    const QString fonts = pdf_support::run(QStringLiteral("pdffonts"), {path});
    // The font asked for is Arial; the file is expected to name the Liberation face of the same
    // widths, so positions computed for Arial still hold.
    EXPECT_TRUE(fonts.contains(QLatin1String("LiberationSans"))) << fonts.toStdString();
    EXPECT_TRUE(fonts.contains(QLatin1String("LiberationSerif-BoldItalic"))) << fonts.toStdString();

    // These flags guard the loop below: if the word were missing from the file, its position
    // checks would be skipped and the test would pass without them. "Segunda" needs no flag, as
    // the text of page 2 was checked above.
    bool sawName = false;
    bool sawCount = false;
    for (const pdf_support::Word& w : pdf_support::words(path)) {
        if (w.text == QLatin1String("Nome")) {
            sawName = true;
            EXPECT_EQ(w.page, 1);
            // Column 10 mm is 10 / 25.4 * 72, about 28.3 points. The height gets a wider tolerance
            // than the left edge.
            EXPECT_NEAR(w.xMin, pdf_support::points(10), 1.0);
            EXPECT_NEAR(w.yMin, pdf_support::points(17), 1.5);
        } else if (w.text == QLatin1String("Quantidade")) {
            sawCount = true;
            // For a right-aligned text it is the right edge that sits on the column: 50 mm is
            // about 141.7 points.
            EXPECT_NEAR(w.xMax, pdf_support::points(50), 1.0);
        } else if (w.text == QLatin1String("Segunda")) {
            EXPECT_EQ(w.page, 2);
            EXPECT_NEAR(w.xMin, pdf_support::points(60), 1.0);
        }
    }
    EXPECT_TRUE(sawName);
    EXPECT_TRUE(sawCount);
}

TEST(PrintJob, ThePreviewWindowPrintsItsPagesOnTheChosenPrinter) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("visto.pdf"));
    PrintJob job;
    ASSERT_TRUE(job.open(ChosenPrinter{forms::pdfPrinterName(), path}, forms::PrintSetup{2, 9, -1}, true));
    printSample(job);
    bool shown = false;
    // Queued before endDocument(), which does not return until the preview is gone.
    whenWindow(QStringLiteral("janelavisualiza"), [&shown](QWidget* w) {
        shown = true;
        auto* print = w->findChild<QAction*>(QStringLiteral("acaoimprime"));
        ASSERT_NE(print, nullptr);
        // Nothing here closes the window, so endDocument() can return only because printing from
        // the preview also ends it.
        print->trigger();
    });
    job.endDocument();
    EXPECT_TRUE(shown);
    EXPECT_EQ(pdf_support::pages(path), 2);
    EXPECT_TRUE(pdf_support::text(path).contains(QLatin1String("Quantidade")));
}

TEST(PrintJob, ThePreviewDrawsItsPagesAndPrintsThemUnderAWaitThatDropsTheKeysMeanwhile) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("espera.pdf"));
    PrintJob job;
    ASSERT_TRUE(job.open(ChosenPrinter{forms::pdfPrinterName(), path}, forms::PrintSetup{2, 9, -1}, true));
    printSample(job);
    bool duringThePrint = false;
    bool waitCursor = false;
    bool rejected = false;
    whenWindow(QStringLiteral("janelavisualiza"), [&](QWidget* w) {
        auto* dialog = qobject_cast<QDialog*>(w);
        ASSERT_NE(dialog, nullptr);
        // Pressing Esc in a dialog normally rejects it, so this signal shows whether the key sent
        // during the print got through.
        QObject::connect(dialog, &QDialog::rejected, [&rejected] { rejected = true; });
        auto* print = w->findChild<QAction*>(QStringLiteral("acaoimprime"));
        ASSERT_NE(print, nullptr);
        // Queued before trigger(), which prints before it returns: the timer can fire during the
        // print only if the wait lets events run, and that is how the test looks inside it.
        QTimer::singleShot(0, w, [&, w] {
            duringThePrint = forms::BusyWindows::active();
            waitCursor = QApplication::overrideCursor() != nullptr &&
                         QApplication::overrideCursor()->shape() == Qt::WaitCursor;
            // Sent while the wait is active. The key must be dropped: the preview must not be
            // rejected and both pages must still reach the file.
            QTest::keyClick(w, Qt::Key_Escape);
        });
        print->trigger();
    });
    bool duringTheDrawing = false;
    // Queued before endDocument(), so it fires at the first moment events run, which is expected
    // to be while the pages are being drawn and the window is still hidden.
    QTimer::singleShot(0, [&duringTheDrawing] {
        const QWidget* preview = nullptr;
        for (const QWidget* w : QApplication::topLevelWidgets()) {
            if (w->objectName() == QStringLiteral("janelavisualiza")) {
                preview = w;
            }
        }
        // Three things must hold together: a wait is active, the preview window already exists,
        // and it is not visible yet.
        duringTheDrawing = forms::BusyWindows::active() && preview != nullptr && !preview->isVisible();
    });
    job.endDocument();
    EXPECT_TRUE(duringTheDrawing) << "the pages drawn as the preview opens";
    EXPECT_TRUE(duringThePrint);
    EXPECT_TRUE(waitCursor);
    EXPECT_FALSE(rejected) << "Esc during the print closed the preview";
    // The wait has to take its cursor back when it ends; one left over would stay on the whole
    // application.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(pdf_support::pages(path), 2);
    EXPECT_TRUE(pdf_support::text(path).contains(QLatin1String("Quantidade")));
}

// Turning the pages over (the preview's orientation buttons) draws them again at once: no wait starts
// and no window message runs in the middle of the drawing, since the pages shown go away under it.
TEST(PrintJob, ARedrawWhileThePreviewShowsStartsNoWaitAndLetsNoMessagesRunMidway) {
    QTemporaryDir dir;
    PrintJob job;
    ASSERT_TRUE(job.open(ChosenPrinter{forms::pdfPrinterName(), dir.filePath(QStringLiteral("virado.pdf"))},
                         forms::PrintSetup{2, 9, -1}, true));
    printSample(job);
    bool redrawn = false;
    bool drawing = false;
    bool firedMidway = false;
    bool waitMidway = false;
    whenWindow(QStringLiteral("janelavisualiza"), [&](QWidget* w) {
        // The pages widget is Qt's own, so it is looked up by type and not by object name.
        auto* pages = w->findChild<QPrintPreviewWidget*>();
        ASSERT_NE(pages, nullptr);
        ASSERT_EQ(pages->orientation(), QPageLayout::Landscape);
        // The button is recognised by Qt's own label, translated in Qt's context, so the search
        // works in whichever language the application has loaded.
        const QString portraitText = QCoreApplication::translate("QPrintPreviewDialog", "Portrait");
        QToolButton* portrait = nullptr;
        for (QToolButton* b : w->findChildren<QToolButton*>()) {
            if (b->defaultAction() != nullptr && b->defaultAction()->text() == portraitText) {
                portrait = b;
            }
        }
        ASSERT_NE(portrait, nullptr);
        QObject::connect(pages, &QPrintPreviewWidget::previewChanged, [&redrawn] { redrawn = true; });
        // If the drawing let events run, this timer would fire inside the click and find drawing
        // set. Otherwise it fires after the step has returned, when drawing is false again.
        QTimer::singleShot(0, w, [&] {
            firedMidway = drawing;
            waitMidway = forms::BusyWindows::active();
        });
        // Set around the click alone, since the redraw happens entirely within it.
        drawing = true;
        QTest::mouseClick(portrait, Qt::LeftButton);
        drawing = false;
        EXPECT_TRUE(redrawn) << "the click drew the pages again";
        // The pages started in landscape, so this proves that the click reached the right button.
        EXPECT_EQ(pages->orientation(), QPageLayout::Portrait);
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        // The timer runs once the drawing is over, back in the preview's own loop.
        QTimer::singleShot(0, w, [w] { w->close(); });
    });
    job.endDocument();
    EXPECT_TRUE(redrawn);
    EXPECT_FALSE(firedMidway) << "window messages ran in the middle of the drawing";
    EXPECT_FALSE(waitMidway) << "the drawing started a wait";
}

TEST(PrintJob, ClosingThePreviewPrintsNothing) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("fechado.pdf"));
    PrintJob job;
    ASSERT_TRUE(job.open(ChosenPrinter{forms::pdfPrinterName(), path}, forms::PrintSetup{}, true));
    printSample(job);
    // Closed without printing, so the file chosen when the job was opened must not exist
    // afterwards.
    whenWindow(QStringLiteral("janelavisualiza"), [](QWidget* w) { w->close(); });
    job.endDocument();
    EXPECT_FALSE(QFile::exists(path));
}

// Widths in millimetres as the font draws them: an Arial digit is 1139/2048 of the size.
TEST(PrintedWidth, MeasuresInMillimetres) {
    const PrintFont arial10{QStringLiteral("Arial"), 10, false, false};
    // 10 points are 3.53 mm, so a digit is about 1.96 mm wide. Starting with 25.4 keeps the whole
    // product in floating point; 1139 / 2048 on its own would be an integer zero.
    const double digit = 10 * 25.4 / 72 * 1139 / 2048;
    EXPECT_NEAR(forms::printedWidth(QStringLiteral("0000000000"), arial10), 10 * digit, 0.1);
    // Width grows in proportion to size: five digits at 8 points take 5 * 1.96 * 0.8, about 7.85
    // mm.
    EXPECT_NEAR(forms::printedWidth(QStringLiteral("00000"), kArial8), 5 * digit * 0.8, 0.1);
}

const PrintFont kArial10{QStringLiteral("Arial"), 10, false, false};
// The ellipsis is a single character, so chopping one character off a cut text gives back its kept
// beginning.
const QString kMark(QChar(0x2026));
constexpr double kKeptApart = 1;  // what a narrowed or cut text leaves free before its width ends

// The outcomes in order of preference: the text as it is, then the same text with narrower
// letters, then a beginning followed by the mark.
enum class Fit : std::uint8_t { Whole, Narrower, Cut };

struct FitCase {
    // Also used as the name of the generated test, so it must be unique within the list and hold
    // only letters, digits and underscores.
    const char* name;
    QString text;
    PrintFont font;
    // In millimetres, like the result of printedWidth().
    double width;
    Fit fit;
    QString cut = {};  // the text printed, when it is cut
};

// GoogleTest finds this by argument lookup and shows the case's name in a failure instead of the
// raw bytes of the struct.
void PrintTo(const FitCase& c, std::ostream* os) {
    *os << c.name;
}

class FitToWidth : public ::testing::TestWithParam<FitCase> {};

// Checks bounds computed from printedWidth() instead of fixed results, so a case needs to state
// only its width and the outcome expected. The checks work from both sides: the text stays inside
// its room, and it was not narrowed or cut more than necessary.
TEST_P(FitToWidth, WholeWhenItFitsElseNarrowerJustEnoughElseCutWithAMark) {
    const FitCase& c = GetParam();
    const forms::FittedText fitted = forms::fitToWidth(c.text, c.font, c.width);
    const double natural = forms::printedWidth(c.text, c.font);
    // The smallest stretch allowed: a 10 point font may go down to 5 / 10 = 0.5. For 4 points the
    // quotient is 1.25, and min() holds it at 1, so small letters are not narrowed, nor widened.
    const double narrowest = std::min(1.0, forms::kNarrowestPrintPoints / c.font.size);
    // The free millimetre counts only for narrowed or cut texts. A text that fits whole may fill
    // its width to the end, as the FitsExactly case does.
    const double room = c.width - kKeptApart;
    switch (c.fit) {
        case Fit::Whole:
            EXPECT_EQ(fitted.text, c.text);
            EXPECT_EQ(fitted.stretch, 1);
            break;
        case Fit::Narrower:
            EXPECT_EQ(fitted.text, c.text);
            // Together with the next check this pins the printed width to the last hundredth of a
            // millimetre of the room. Ten digits in 7.5 digit widths have 13.7 mm of room for 19.6
            // mm, a stretch near 0.70.
            EXPECT_LE(natural * fitted.stretch, room);
            EXPECT_GT(natural * fitted.stretch, room - 0.01) << "narrower than it needs";
            EXPECT_GE(fitted.stretch, narrowest - 1e-4);
            break;
        case Fit::Cut: {
            ASSERT_TRUE(fitted.text.endsWith(kMark)) << fitted.text.toStdString();
            const QString start = fitted.text.chopped(1);
            // The kept part must be the beginning of the text, with nothing changed or left out
            // before the mark.
            EXPECT_TRUE(c.text.startsWith(start)) << fitted.text.toStdString();
            EXPECT_FALSE(start.endsWith(QLatin1Char(' '))) << "a blank before the mark";
            // Letters are given up only after narrowing has reached its limit, so a cut text
            // carries the smallest stretch.
            EXPECT_NEAR(fitted.stretch, narrowest, 1e-4) << "cut before it was as narrow as it may be";
            EXPECT_LE(forms::printedWidth(fitted.text, c.font) * fitted.stretch, room);
            // One more letter (past the blanks dropped before the mark) would not fit.
            qsizetype next = start.size();
            // From "0123 4567 89" cut to "0123", this steps over the blank at index 4 to the "4"
            // at index 5, so the longer text tried is "0123 4". Trying the blank alone would prove
            // nothing, since a trailing blank is dropped anyway.
            while (next < c.text.size() && c.text.at(next) == QLatin1Char(' ')) {
                ++next;
            }
            const QString longer = c.text.left(next + 1);
            EXPECT_GT(forms::printedWidth(longer + kMark, c.font) * fitted.stretch, room)
                << "cut shorter than it needs";
            // The exact result is compared only where a case gives one; the others rely on the
            // bounds above.
            if (!c.cut.isEmpty()) {
                EXPECT_EQ(fitted.text, c.cut);
            }
            break;
        }
    }
}

// Arial 10 digits are 1.96 mm wide: ten of them take 19.6 mm. Arial 10 may be made as narrow as half
// its width (the letters of a 5 pt font), Arial 4 not at all.
const double kDigit = 10 * 25.4 / 72 * 1139 / 2048;
const QString kTenDigits = QStringLiteral("0123456789");

// Ten digits at 5.75 digit widths have 10.3 mm of room and need 9.8 mm at half width, so they are
// narrowed; at 4 widths the room is 6.8 mm, so they are cut. At 4 points they take 7.85 mm against
// a width of 5, and no narrowing is allowed. The CutAfterABlank width has room for "0123 " and the
// mark at half width with 0.2 mm to spare, so the blank would fit and must be dropped on purpose.
INSTANTIATE_TEST_SUITE_P(
    Texts, FitToWidth,
    ::testing::Values(
        FitCase{"FitsWithRoomToSpare", kTenDigits, kArial10, 21, Fit::Whole},
        FitCase{"FitsExactly", kTenDigits, kArial10, forms::printedWidth(kTenDigits, kArial10), Fit::Whole},
        FitCase{"Empty", QString(), kArial10, 5, Fit::Whole},
        FitCase{"SlightlyTooWide", kTenDigits, kArial10, 7.5 * kDigit, Fit::Narrower},
        FitCase{"NarrowedNearlyToHalf", kTenDigits, kArial10, 5.75 * kDigit, Fit::Narrower},
        FitCase{"TooWideEvenAtHalf", kTenDigits, kArial10, 4 * kDigit, Fit::Cut},
        FitCase{"SmallFontIsNeverNarrowed", kTenDigits, PrintFont{QStringLiteral("Arial"), 4}, 5, Fit::Cut},
        FitCase{"CutAfterABlank", QStringLiteral("0123 4567 89"), kArial10,
                forms::printedWidth(QStringLiteral("0123 ") + kMark, kArial10) / 2 + kKeptApart + 0.2,
                Fit::Cut, QStringLiteral("0123") + kMark}),
    [](const ::testing::TestParamInfo<FitCase>& p) { return std::string(p.param.name); });

// A text kept within a width is recorded whole with that width and its narrower letters, and both
// the PDF file and the preview's drawing of the page keep it inside: it ends before the next column.
TEST(PrintJob, ATextKeptWithinAWidthIsPrintedWholeAndNarrowerInThePdfAndOnThePreview) {
    const QString alphabet = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    // Secures the bound used further down: more than 55 mm squeezed into the 39 mm left of a 40 mm
    // width needs a stretch of at most 0.71, below the 0.75 checked.
    ASSERT_GT(forms::printedWidth(alphabet, kArial10), 55);
    // One page for both outputs, so the preview and the PDF file are judged on the same content.
    const auto printPage = [&alphabet](PrintJob& job) {
        job.startDocument(QStringLiteral("LARGURA"));
        job.startPage();
        // Starts at 50 mm and may take 40 mm, so it has to end before 90 mm, where the next text
        // on this row begins.
        job.textWithin(20, 50, alphabet, kArial10, 40);
        job.text(20, 90, QStringLiteral("SEGUINTE"), kArial10);
        job.textWithin(30, 50, QStringLiteral("CABE"), kArial10, 40);
        job.endPage();
    };

    // Declared outside the block because the picture is examined after the recorder has gone.
    QImage drawn;
    {
        // Confined to this block: the second job further down must reach the real PDF file, which
        // it would not do with a recorder still in place.
        forms::RecordedPrints prints;
        prints.onPreview = [&drawn](const forms::PrintDocument& document) {
            // The page as the preview draws it, at 200 dots per inch.
            const int dots = 200;
            // Landscape A4 at this resolution is 2339 by 1654 dots. With one grey byte to a dot, a
            // scan line can be indexed directly by x.
            drawn = QImage(qRound(297 / 25.4 * dots), qRound(210 / 25.4 * dots), QImage::Format_Grayscale8);
            // Gives the image its resolution, about 7874 dots per metre; at the default one, sizes
            // in points and millimetres would not match the dots counted below.
            drawn.setDotsPerMeterX(qRound(dots / 0.0254));
            drawn.setDotsPerMeterY(qRound(dots / 0.0254));
            // A new QImage holds uninitialised memory, which could be mistaken for ink.
            drawn.fill(Qt::white);
            QPainter painter(&drawn);
            document.paint(painter, 0);
        };
        PrintJob job;
        ASSERT_TRUE(job.open(ChosenPrinter{QStringLiteral("Laser"), {}}, forms::PrintSetup{}, true));
        printPage(job);
        job.endDocument();
        const auto& texts = prints.jobs.at(0).pages.at(0).texts;
        ASSERT_EQ(texts.size(), 3U);
        EXPECT_EQ(texts[0].text, alphabet);
        EXPECT_EQ(texts[0].width, 40);
        EXPECT_LT(texts[0].stretch, 0.75);
        EXPECT_LE(forms::printedWidth(alphabet, kArial10) * texts[0].stretch, 40);
        EXPECT_EQ(texts[0].font, kArial10) << "narrower, at its own size";
        // A text placed without a limit is recorded with width 0 and stretch 1.
        EXPECT_EQ(texts[1].width, 0);
        EXPECT_EQ(texts[1].stretch, 1);
        EXPECT_EQ(texts[2].width, 40);
        EXPECT_EQ(texts[2].stretch, 1) << "a text that fits keeps its letters";
    }

    // On the preview: the row of the narrowed text is inked nearly up to the next column, not past it.
    ASSERT_FALSE(drawn.isNull());
    // Turns millimetres into dots of the picture above, so its 200 must stay equal to the
    // resolution used there: 85 mm is dot 669 and 90 mm is dot 709.
    const auto px = [](double millimetres) { return qRound(millimetres / 25.4 * 200); };
    int rightmost = 0;
    int inkedBetween = 0;  // dots inked in the half millimetre before the next column
    // Four millimetres from the text's row, dots 157 to 188, take in the height of a 10 point
    // line, about 3.5 mm.
    for (int y = px(20); y < px(24); ++y) {
        const uchar* line = drawn.constScanLine(y);
        // Begins 5 mm before the text and stops short of 90 mm, so the ink of "SEGUINTE" is not
        // counted.
        for (int x = px(45); x < px(90); ++x) {
            // Counts dots darker than middle grey, so the pale edges of smoothed letters are
            // ignored.
            if (line[x] < 128) {
                rightmost = std::max(rightmost, x);
                inkedBetween += x >= px(89.6) ? 1 : 0;
            }
        }
    }
    // Shows that the letters reach close to their limit; with the free millimetre they should end
    // near 89 mm. A text cut much shorter would stop before 85 mm.
    EXPECT_GT(rightmost, px(85)) << "the text is not drawn whole";
    EXPECT_EQ(inkedBetween, 0) << "drawn up to the next column";

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("largura.pdf"));
    {
        PrintJob job;
        ASSERT_TRUE(
            job.open(ChosenPrinter{forms::pdfPrinterName(), path}, forms::PrintSetup{2, 9, -1}, false));
        printPage(job);
        ASSERT_TRUE(job.endDocument());
    }
    QStringList row;
    for (const pdf_support::Word& w : pdf_support::words(path)) {
        // Picks the words of the row at 20 mm, about 56.7 points. The row at 30 mm lies some 28
        // points lower, far outside the tolerance.
        if (std::abs(w.yMin - pdf_support::points(20)) <= 1.5) {
            row << w.text;
            if (w.text == alphabet) {
                EXPECT_NEAR(w.xMin, pdf_support::points(50), 0.5);
                // The right edge must fall between 88 and 90 mm: narrowed no more than needed, and
                // still clear of the next column.
                EXPECT_GT(w.xMax, pdf_support::points(88));
                EXPECT_LE(w.xMax, pdf_support::points(90));
            }
        }
    }
    // Comparing the whole row shows that the alphabet came out complete and as one word, not run
    // together with its neighbour. It also fails if no word was found, when the checks in the loop
    // would have been skipped.
    EXPECT_EQ(row, QStringList({alphabet, QStringLiteral("SEGUINTE")}));
}

TEST(PrinterChoice, ListsThePdfEntryWithinTheBoxAndCancelChoosesNothing) {
    QStringList items;
    QStringList outside;
    whenWindow(QStringLiteral("janelaimpressora"), [&items, &outside](QWidget* w) {
        for (QWidget* c : w->findChildren<QWidget*>()) {
            // Restricted to direct children, because geometry() is relative to the parent and can
            // be compared with the box's own rectangle only for them.
            if (c->parentWidget() == w && c->isVisibleTo(w) && !w->rect().contains(c->geometry())) {
                outside << c->objectName();
            }
        }
        auto* list = w->findChild<QListWidget*>(QStringLiteral("lstimpressoras"));
        ASSERT_NE(list, nullptr);
        for (int i = 0; i < list->count(); ++i) {
            items << list->item(i)->text();
        }
        QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("btcancela")), Qt::LeftButton);
    });
    const ChosenPrinter chosen = forms::choosePrinter();
    // Cancelling returns a choice that reports itself as not chosen.
    EXPECT_FALSE(chosen.chosen());
    EXPECT_TRUE(outside.isEmpty()) << outside.join(QLatin1Char(' ')).toStdString();
    ASSERT_FALSE(items.isEmpty());
    // The PDF entry comes last, after whatever printers the machine has. The tests below that go
    // to the last row to reach it depend on this.
    EXPECT_EQ(items.last(), forms::pdfPrinterName());
}

struct PreselectCase {
    const char* name;
    QStringList printers;
    QString defaultPrinter;
    QString preselected;  // what OK chooses at once
};

void PrintTo(const PreselectCase& c, std::ostream* os) {
    *os << c.name;
}

class PrinterChoicePreselects : public ::testing::TestWithParam<PreselectCase> {};

TEST_P(PrinterChoicePreselects, TheDefaultPrinterOrElseThePdfEntry) {
    const PreselectCase& c = GetParam();
    // Replaces the machine's printers for as long as it lives, so it must be created before the
    // box opens and outlast it.
    const forms::ScopedInstalledPrinters printers(c.printers, c.defaultPrinter);
    QString current;
    whenWindow(QStringLiteral("janelaimpressora"), [&current](QWidget* w) {
        auto* list = w->findChild<QListWidget*>(QStringLiteral("lstimpressoras"));
        ASSERT_NE(list, nullptr);
        // A list may have no current item; an empty name then fails the comparison instead of
        // crashing the step.
        current = list->currentItem() ? list->currentItem()->text() : QString();
        // OK is clicked without touching the list, so what comes back is the preselection itself.
        QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("btok")), Qt::LeftButton);
    });
    const ChosenPrinter chosen = forms::choosePrinter();
    EXPECT_EQ(current, c.preselected);
    EXPECT_EQ(chosen.name, c.preselected);
}

// DefaultSecond shows that the default is found by its name and not by its place in the list.
// NoDefault falls to the PDF entry although printers exist, so the first printer is not taken in
// its place.
INSTANTIATE_TEST_SUITE_P(
    Lists, PrinterChoicePreselects,
    ::testing::Values(PreselectCase{"DefaultFirst",
                                    {QStringLiteral("Laser"), QStringLiteral("Jato")},
                                    QStringLiteral("Laser"),
                                    QStringLiteral("Laser")},
                      PreselectCase{"DefaultSecond",
                                    {QStringLiteral("Laser"), QStringLiteral("Jato")},
                                    QStringLiteral("Jato"),
                                    QStringLiteral("Jato")},
                      PreselectCase{"NoDefault",
                                    {QStringLiteral("Laser"), QStringLiteral("Jato")},
                                    QString(),
                                    forms::pdfPrinterName()},
                      PreselectCase{"NoPrinterAtAll", {}, QString(), forms::pdfPrinterName()}),
    [](const ::testing::TestParamInfo<PreselectCase>& p) { return std::string(p.param.name); });

TEST(PrinterChoice, ThePdfEntryGivesTheTypedFileWithItsSuffix) {
    QTemporaryDir dir;
    whenWindow(QStringLiteral("janelaimpressora"), [&dir](QWidget* w) {
        auto* list = w->findChild<QListWidget*>(QStringLiteral("lstimpressoras"));
        // Selects the PDF entry, the last row; the file box must accept input once it is current.
        list->setCurrentRow(list->count() - 1);
        auto* file = w->findChild<QLineEdit*>(QStringLiteral("txarquivopdf"));
        ASSERT_TRUE(file->isEnabled());
        // Typed without a suffix; the result must end in "lista.pdf", in the same folder.
        file->setText(dir.filePath(QStringLiteral("lista")));
        QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("btok")), Qt::LeftButton);
    });
    // The name passed in is just the proposal, and the typed text replaces it.
    const ChosenPrinter chosen = forms::choosePrinter(QStringLiteral("KORVINE.pdf"));
    EXPECT_EQ(chosen.name, forms::pdfPrinterName());
    EXPECT_EQ(chosen.pdfFile, dir.filePath(QStringLiteral("lista.pdf")));
}

// The box opens on the list; a person tabs to a button and presses Enter there.
TEST(PrinterChoice, EnterChoosesFromTheListAndPressesTheButtonTabbedTo) {
    const forms::ScopedInstalledPrinters printers({QStringLiteral("Laser")}, QStringLiteral("Laser"));
    struct Case {
        int tabs;
        QString chosen;
    };
    // No Tab means Enter on the list itself, one Tab reaches a button that accepts the same
    // printer, and two Tabs reach one that cancels, which gives an empty name.
    for (const Case& c :
         {Case{0, QStringLiteral("Laser")}, Case{1, QStringLiteral("Laser")}, Case{2, QString()}}) {
        SCOPED_TRACE(c.tabs);
        whenWindow(QStringLiteral("janelaimpressora"), [&c](QWidget* w) {
            for (int i = 0; i < c.tabs; ++i) {
                // The focus is asked for again at each turn, since a Tab moves it to another
                // widget.
                QTest::keyClick(w->focusWidget(), Qt::Key_Tab);
            }
            QTest::keyClick(w->focusWidget(), Qt::Key_Return);
        });
        EXPECT_EQ(forms::choosePrinter().name, c.chosen);
    }
}

// A PDF file that cannot be written: OK says so in the box, naming the folder, and leaves the box
// open with the keyboard on the file's name; once corrected, Enter there chooses it.
struct UnwritableCase {
    const char* name;
    const char* typed;    // the file typed, in the test's folder
    const char* says;     // what the box says
    const char* place;    // the folder (or path) it names, in the test's folder
    const char* file;     // a regular file made first, or nullptr
    const char* folder;   // a folder made first, or nullptr
    bool enter;           // the file given with Enter in its box, else with a click on OK
    // Defaults to false so that the cases about missing folders and existing names can leave it
    // out.
    bool refuse = false;  // the test's folder takes no file
};

void PrintTo(const UnwritableCase& c, std::ostream* os) {
    *os << c.name;
}

class PrinterChoiceUnwritablePdf : public ::testing::TestWithParam<UnwritableCase> {};

// A folder as a line of the box shows it: whole, or, where it is too long, with a middle part left
// out for "…" and both its ends shown.
bool namesInItsPlace(const QString& shown, const QString& place) {
    if (shown == place) {
        return true;
    }
    // Without a mark this is -1, and the test for mark > 0 below then rejects the text; a mark at
    // the very start is rejected too.
    const qsizetype mark = shown.indexOf(QChar(0x2026));
    const QString start = shown.left(mark);
    const QString end = shown.mid(mark + 1);
    // More than 8 characters must remain on each side of the mark, so that a shortened path can
    // still be recognised, and both parts must match the ends of the real one.
    return mark > 0 && start.size() > 8 && end.size() > 8 && place.startsWith(start) && place.endsWith(end);
}

// One visit to the box covers both halves: a bad file name is given and the state of the box
// recorded, then a good name is typed and accepted in the same window.
TEST_P(PrinterChoiceUnwritablePdf, IsSaidInTheBoxNamingTheFolderAndCorrectedThere) {
    const UnwritableCase& c = GetParam();
    QTemporaryDir dir;
    const QDir root(dir.path());
    if (c.file != nullptr) {
        // Created empty and closed at the end of this block; its existence as a regular file is
        // all the case needs.
        QFile made(root.filePath(QString::fromLatin1(c.file)));
        ASSERT_TRUE(made.open(QIODevice::WriteOnly));
    }
    if (c.folder != nullptr) {
        ASSERT_TRUE(root.mkdir(QString::fromLatin1(c.folder)));
    }
    // The folder for the corrected name, needed in all the cases.
    ASSERT_TRUE(root.mkdir(QStringLiteral("outra")));
    // Optional because a single case wants the refusal, yet declared out here because it must last
    // until the box has closed. It names the test's folder itself, and the corrected name in
    // "outra" is still expected to be accepted.
    std::optional<platform::ScopedDiskFaults> refusal;
    if (c.refuse) {
        refusal.emplace(platform::DiskFaults{.folderTakingNoNewFile = dir.path()});
    }
    const QString typed = root.filePath(QString::fromLatin1(c.typed));
    // Cleaning turns the "." of the FolderRefusing case into the plain path of the test's folder,
    // the form the box shows.
    const QString place = QDir::cleanPath(root.filePath(QString::fromLatin1(c.place)));

    bool stayedOpen = false;
    QString says;
    QString named;
    QString namedInFull;
    QWidget* focus = nullptr;
    QStringList faults;
    bool clearedByTyping = false;
    whenWindow(QStringLiteral("janelaimpressora"), [&](QWidget* w) {
        // The box must be the active window, since keys are sent to it and the application's focus
        // widget is read below.
        testing_support::activate(w);
        // End moves to the last entry, which is the PDF one.
        QTest::keyClick(testing_support::child(w, "lstimpressoras"), Qt::Key_End);
        QWidget* file = testing_support::child(w, "txarquivopdf");
        testing_support::retype(file, typed);
        if (c.enter) {
            QTest::keyClick(file, Qt::Key_Return);
        } else {
            QTest::mouseClick(testing_support::child(w, "btok"), Qt::LeftButton);
        }
        // Everything is copied out while the box is open, because its widgets may no longer exist
        // after choosePrinter() returns.
        stayedOpen = w->isVisible();
        auto* problem = testing_support::child<QLabel>(w, "lbavisopdf");
        auto* folder = testing_support::child<QLabel>(w, "lbpastapdf");
        says = problem->isVisible() ? problem->text() : QString();
        named = folder->isVisible() ? folder->text() : QString();
        namedInFull = folder->toolTip();
        focus = QApplication::focusWidget();
        faults = testing_support::layoutFaults(w);
        // Typing alone must take the message away, before the new name is submitted.
        testing_support::retype(file, root.filePath(QStringLiteral("outra/certo")));
        clearedByTyping = !problem->isVisible() && !folder->isVisible();
        // With a good name Enter closes the box. If it stayed open, choosePrinter() would not
        // return.
        QTest::keyClick(file, Qt::Key_Return);
    });
    const ChosenPrinter chosen = forms::choosePrinter(QStringLiteral("KORVINE.pdf"));

    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(says, QString::fromUtf8(c.says));
    EXPECT_TRUE(namesInItsPlace(named, place)) << named.toStdString() << " for " << place.toStdString();
    // The tooltip must carry the full path even where the line itself had to be shortened.
    EXPECT_EQ(namedInFull.toStdString(), place.toStdString());
    EXPECT_EQ(focus != nullptr ? focus->objectName() : QString(), QStringLiteral("txarquivopdf"));
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(clearedByTyping) << "the message stays while the name is corrected";
    EXPECT_EQ(chosen.name, forms::pdfPrinterName());
    EXPECT_EQ(chosen.pdfFile, root.filePath(QStringLiteral("outra/certo.pdf")));
    // Whatever the box does to find out whether the file can be written, it must not leave one
    // behind.
    EXPECT_FALSE(QFile::exists(chosen.pdfFile)) << "the file tried is left as it was";
    // Neither the name as typed nor the one with the suffix added may exist. The case with a
    // ready-made folder is left out, because there the typed name is that folder.
    if (c.folder == nullptr) {
        EXPECT_FALSE(QFileInfo::exists(typed + QStringLiteral(".pdf")) || QFileInfo::exists(typed));
    }
}

// Shared by two cases: a folder that does not exist, and a path that runs through a regular file
// as if it were a folder.
const char* const kMissing = "A pasta do arquivo PDF não foi encontrada:";
const char* const kRefused = "O arquivo PDF não pode ser gravado na pasta:";

// The place differs with the fault: it is the folder at fault in the first three cases, but the
// full path of the existing folder in the last. Both ways of confirming, Enter and the click on
// OK, are used twice.
INSTANTIATE_TEST_SUITE_P(
    Files, PrinterChoiceUnwritablePdf,
    ::testing::Values(
        UnwritableCase{"FolderMissing", "falta/lista", kMissing, "falta", nullptr, nullptr, true},
        UnwritableCase{"FolderUnderARegularFile", "notas.txt/lista.pdf", kMissing, "notas.txt", "notas.txt",
                       nullptr, false},
        UnwritableCase{"FolderRefusing", "lista.pdf", kRefused, ".", nullptr, nullptr, true, true},
        UnwritableCase{"AFolderOfThatName", "lista.pdf", "Já existe uma pasta com o nome do arquivo PDF:",
                       "lista.pdf", nullptr, "lista.pdf", false}),
    [](const ::testing::TestParamInfo<UnwritableCase>& p) { return std::string(p.param.name); });

// A folder that refuses the file refuses the print into it as well.
TEST(PrintJob, APdfFileInAFolderThatRefusesItOpensNothing) {
    QTemporaryDir dir;
    const platform::ScopedDiskFaults refusal({.folderTakingNoNewFile = dir.path()});
    PrintJob job;
    EXPECT_FALSE(job.open(ChosenPrinter{forms::pdfPrinterName(), dir.filePath(QStringLiteral("x.pdf"))},
                          forms::PrintSetup{}, false));
    // The whole folder is checked, so a temporary or half-written file under another name would be
    // noticed as well.
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
}

// Sets an environment variable for its lifetime.
class ScopedEnvironment {
  public:
    // The old state is read in the initialiser list, before the body overwrites it. m_had is kept
    // apart because qgetenv() gives an empty value both for an unset variable and for an empty
    // one.
    ScopedEnvironment(const char* name, const QString& value)
        : m_name(name), m_had(qEnvironmentVariableIsSet(name)), m_value(qgetenv(name)) {
        qputenv(name, value.toLocal8Bit());
    }
    // Puts the old value back, or removes the variable if there was none, so later tests see the
    // environment as it was.
    ~ScopedEnvironment() {
        if (m_had) {
            qputenv(m_name, m_value);
        } else {
            qunsetenv(m_name);
        }
    }
    // Not copyable: a second object would restore the same variable again, at the wrong time.
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

  private:
    // The pointer alone is kept, so the name must outlive the object; a string literal does.
    const char* m_name;
    bool m_had;
    QByteArray m_value;
};

// The file first proposed lies in the home folder, or, when there is no home folder, in the current
// folder (which exists): never in a folder that is not there.
TEST(PrinterChoice, ProposesTheFileInTheHomeFolderOrInTheCurrentOneWhenThereIsNoHome) {
    QTemporaryDir dir;
    // Only "casa" is made, so the second case points HOME at a folder that does not exist.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("casa")));
    struct Case {
        const char* home;
        QString proposed;
    };
    for (const Case& c : {Case{"casa", QDir(dir.filePath(QStringLiteral("casa"))).filePath("KORVINE.pdf")},
                          Case{"falta", QDir::current().filePath(QStringLiteral("KORVINE.pdf"))}}) {
        SCOPED_TRACE(c.home);
        // Must be set before the box opens, since that is when the proposal is worked out; it is
        // restored at the end of each turn.
        const ScopedEnvironment home("HOME", dir.filePath(QString::fromLatin1(c.home)));
        QString proposed;
        whenWindow(QStringLiteral("janelaimpressora"), [&proposed](QWidget* w) {
            // Read before anything is selected or typed, then the box is cancelled, so this is the
            // proposal itself.
            proposed = w->findChild<QLineEdit*>(QStringLiteral("txarquivopdf"))->text();
            QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("btcancela")), Qt::LeftButton);
        });
        forms::choosePrinter(QStringLiteral("KORVINE.pdf"));
        EXPECT_EQ(proposed.toStdString(), c.proposed.toStdString());
    }
}

TEST(PrinterChoice, TheScriptAnswersInPlaceOfTheBox) {
    // While this object lives, choosePrinter() takes its answers from it and opens no window, so
    // no whenWindow() step is needed here.
    forms::ScriptedPrinterChoice choice;
    choice.answers.push_back(ChosenPrinter{QStringLiteral("Laser"), {}});
    EXPECT_EQ(forms::choosePrinter().name, QStringLiteral("Laser"));
    // The single answer was used by the call above, so this one behaves like a cancelled box. It
    // still counts as a question, which is why asked ends at 2.
    EXPECT_FALSE(forms::choosePrinter().chosen());
    EXPECT_EQ(choice.asked, 2);
}

}  // namespace
