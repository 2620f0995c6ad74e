#include <gtest/gtest.h>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPrintPreviewWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <ostream>

#include "forms/busy.h"
#include "forms/print_document.h"
#include "forms/print_job.h"
#include "forms/printer_choice.h"
#include "support/pdf_support.h"

namespace {

using forms::ChosenPrinter;
using forms::PrintAlign;
using forms::PrintFont;
using forms::PrintJob;

// Runs step on the visible window of that name as soon as it opens (inside a modal exec()).
void whenWindow(const QString& name, std::function<void(QWidget*)> step) {
    auto* timer = new QTimer;
    auto started = std::make_shared<QElapsedTimer>();
    started->start();
    QObject::connect(timer, &QTimer::timeout, [timer, started, name, step] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->isVisible() && w->objectName() == name) {
                timer->stop();
                timer->deleteLater();
                step(w);
                return;
            }
        }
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
const PrintFont kTimesBold{QStringLiteral("Times New Roman"), 12, true, true};

// Two pages: a title, a right-aligned count and lines.
void printSample(PrintJob& job) {
    job.startDocument(QStringLiteral("AMOSTRA"));
    job.startPage();
    job.text(5, 100, QStringLiteral("ACME LTDA"), PrintFont{QStringLiteral("Arial"), 10, false, false});
    job.line(9, 10, 290, 0.05);
    job.text(17, 10, QStringLiteral("Nome"), kArial8);
    job.text(17, 110, QString(), kArial8);
    job.text(21, 50, QStringLiteral("Quantidade"), kArial8, PrintAlign::Right);
    job.endPage();
    job.startPage();
    job.text(40, 60, QStringLiteral("Segunda"), kTimesBold);
    job.line(50, 10, 280, 0.2);
    job.endPage();
}

TEST(PrintJob, RecordsEveryTextAndLineOfEachPageInItsPlace) {
    forms::RecordedPrints prints;
    PrintJob job;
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
    EXPECT_NEAR(first.lines[0].pen, 0.05, 1e-6);

    const auto& second = recorded.pages[1];
    ASSERT_EQ(second.texts.size(), 1U);
    EXPECT_TRUE(second.texts[0].font == kTimesBold);
    EXPECT_NEAR(second.lines[0].pen, 0.2, 1e-6);
    EXPECT_EQ(job.pagesEnded(), 2);
    EXPECT_EQ(job.document().pageCount(), 0) << "pages printed straight away are let go";
}

TEST(PrintJob, KeepsThePagesForThePreviewAndShowsItAtTheEnd) {
    forms::RecordedPrints prints;
    int previewPages = -1;
    prints.onPreview = [&previewPages](const forms::PrintDocument& document) {
        previewPages = document.pageCount();
    };
    PrintJob job;
    ASSERT_TRUE(job.open(ChosenPrinter{QStringLiteral("Laser"), {}}, forms::PrintSetup{}, true));
    printSample(job);
    EXPECT_EQ(previewPages, -1);
    job.endDocument();
    EXPECT_EQ(previewPages, 2);
    EXPECT_TRUE(prints.jobs.at(0).preview);
}

TEST(PrintJob, NoPrinterChosenOrOneThatCannotBePreparedOpensNothing) {
    PrintJob job;
    EXPECT_FALSE(job.open(ChosenPrinter{}, forms::PrintSetup{}, false));
    EXPECT_FALSE(
        job.open(ChosenPrinter{QStringLiteral("Impressora que não existe"), {}}, forms::PrintSetup{}, false));
    QTemporaryDir dir;
    const QString unwritable = dir.filePath(QStringLiteral("falta/pasta/x.pdf"));
    EXPECT_FALSE(job.open(ChosenPrinter{forms::pdfPrinterName(), unwritable}, forms::PrintSetup{}, false));
    EXPECT_FALSE(QFile::exists(unwritable));
    forms::RecordedPrints prints;
    prints.refuse = true;
    EXPECT_FALSE(job.open(ChosenPrinter{QStringLiteral("Laser"), {}}, forms::PrintSetup{}, false));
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
    EXPECT_TRUE(pdf_support::info(path, QStringLiteral("Page size")).startsWith(QLatin1String("842 x 595")))
        << pdf_support::info(path, QStringLiteral("Page size")).toStdString();
    EXPECT_EQ(pdf_support::info(path, QStringLiteral("Title")), QStringLiteral("AMOSTRA"));
    EXPECT_TRUE(pdf_support::pageText(path, 1).contains(QLatin1String("ACME LTDA")));
    EXPECT_TRUE(pdf_support::pageText(path, 2).contains(QLatin1String("Segunda")));
    const QString fonts = pdf_support::run(QStringLiteral("pdffonts"), {path});
    EXPECT_TRUE(fonts.contains(QLatin1String("LiberationSans"))) << fonts.toStdString();
    EXPECT_TRUE(fonts.contains(QLatin1String("LiberationSerif-BoldItalic"))) << fonts.toStdString();

    bool sawName = false;
    bool sawCount = false;
    for (const pdf_support::Word& w : pdf_support::words(path)) {
        if (w.text == QLatin1String("Nome")) {
            sawName = true;
            EXPECT_EQ(w.page, 1);
            EXPECT_NEAR(w.xMin, pdf_support::points(10), 1.0);
            EXPECT_NEAR(w.yMin, pdf_support::points(17), 1.5);
        } else if (w.text == QLatin1String("Quantidade")) {
            sawCount = true;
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
    whenWindow(QStringLiteral("janelavisualiza"), [&shown](QWidget* w) {
        shown = true;
        auto* print = w->findChild<QAction*>(QStringLiteral("acaoimprime"));
        ASSERT_NE(print, nullptr);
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
        QObject::connect(dialog, &QDialog::rejected, [&rejected] { rejected = true; });
        auto* print = w->findChild<QAction*>(QStringLiteral("acaoimprime"));
        ASSERT_NE(print, nullptr);
        QTimer::singleShot(0, w, [&, w] {
            duringThePrint = forms::BusyWindows::active();
            waitCursor = QApplication::overrideCursor() != nullptr &&
                         QApplication::overrideCursor()->shape() == Qt::WaitCursor;
            QTest::keyClick(w, Qt::Key_Escape);
        });
        print->trigger();
    });
    bool duringTheDrawing = false;
    QTimer::singleShot(0, [&duringTheDrawing] {
        const QWidget* preview = nullptr;
        for (const QWidget* w : QApplication::topLevelWidgets()) {
            if (w->objectName() == QStringLiteral("janelavisualiza")) {
                preview = w;
            }
        }
        duringTheDrawing = forms::BusyWindows::active() && preview != nullptr && !preview->isVisible();
    });
    job.endDocument();
    EXPECT_TRUE(duringTheDrawing) << "the pages drawn as the preview opens";
    EXPECT_TRUE(duringThePrint);
    EXPECT_TRUE(waitCursor);
    EXPECT_FALSE(rejected) << "Esc during the print closed the preview";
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
        auto* pages = w->findChild<QPrintPreviewWidget*>();
        ASSERT_NE(pages, nullptr);
        ASSERT_EQ(pages->orientation(), QPageLayout::Landscape);
        const QString portraitText = QCoreApplication::translate("QPrintPreviewDialog", "Portrait");
        QToolButton* portrait = nullptr;
        for (QToolButton* b : w->findChildren<QToolButton*>()) {
            if (b->defaultAction() != nullptr && b->defaultAction()->text() == portraitText) {
                portrait = b;
            }
        }
        ASSERT_NE(portrait, nullptr);
        QObject::connect(pages, &QPrintPreviewWidget::previewChanged, [&redrawn] { redrawn = true; });
        QTimer::singleShot(0, w, [&] {
            firedMidway = drawing;
            waitMidway = forms::BusyWindows::active();
        });
        drawing = true;
        QTest::mouseClick(portrait, Qt::LeftButton);
        drawing = false;
        EXPECT_TRUE(redrawn) << "the click drew the pages again";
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
    whenWindow(QStringLiteral("janelavisualiza"), [](QWidget* w) { w->close(); });
    job.endDocument();
    EXPECT_FALSE(QFile::exists(path));
}

// Widths in millimetres as the font draws them: an Arial digit is 1139/2048 of the size.
TEST(PrintedWidth, MeasuresInMillimetresAndFitsTheWidestStart) {
    const PrintFont arial10{QStringLiteral("Arial"), 10, false, false};
    const double digit = 10 * 25.4 / 72 * 1139 / 2048;
    EXPECT_NEAR(forms::printedWidth(QStringLiteral("0000000000"), arial10), 10 * digit, 0.1);
    EXPECT_NEAR(forms::printedWidth(QStringLiteral("00000"), kArial8), 5 * digit * 0.8, 0.1);

    struct Fit {
        const char* text;
        double width;
        const char* fitted;
    };
    for (const Fit& f : {Fit{"0000000000", 21, "0000000000"}, Fit{"0000000000", 7.5 * digit, "0000000"},
                         Fit{"0000000000", 0.5 * digit, ""}, Fit{"", 10, ""}}) {
        SCOPED_TRACE(f.width);
        EXPECT_EQ(forms::fitToWidth(QString::fromLatin1(f.text), arial10, f.width),
                  QString::fromLatin1(f.fitted));
    }
}

TEST(PrinterChoice, ListsThePdfEntryWithinTheBoxAndCancelChoosesNothing) {
    QStringList items;
    QStringList outside;
    whenWindow(QStringLiteral("janelaimpressora"), [&items, &outside](QWidget* w) {
        for (QWidget* c : w->findChildren<QWidget*>()) {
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
    EXPECT_FALSE(chosen.chosen());
    EXPECT_TRUE(outside.isEmpty()) << outside.join(QLatin1Char(' ')).toStdString();
    ASSERT_FALSE(items.isEmpty());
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
    const forms::ScopedInstalledPrinters printers(c.printers, c.defaultPrinter);
    QString current;
    whenWindow(QStringLiteral("janelaimpressora"), [&current](QWidget* w) {
        auto* list = w->findChild<QListWidget*>(QStringLiteral("lstimpressoras"));
        ASSERT_NE(list, nullptr);
        current = list->currentItem() ? list->currentItem()->text() : QString();
        QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("btok")), Qt::LeftButton);
    });
    const ChosenPrinter chosen = forms::choosePrinter();
    EXPECT_EQ(current, c.preselected);
    EXPECT_EQ(chosen.name, c.preselected);
}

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
        list->setCurrentRow(list->count() - 1);
        auto* file = w->findChild<QLineEdit*>(QStringLiteral("txarquivopdf"));
        ASSERT_TRUE(file->isEnabled());
        file->setText(dir.filePath(QStringLiteral("lista")));
        QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("btok")), Qt::LeftButton);
    });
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
    for (const Case& c :
         {Case{0, QStringLiteral("Laser")}, Case{1, QStringLiteral("Laser")}, Case{2, QString()}}) {
        SCOPED_TRACE(c.tabs);
        whenWindow(QStringLiteral("janelaimpressora"), [&c](QWidget* w) {
            for (int i = 0; i < c.tabs; ++i) {
                QTest::keyClick(w->focusWidget(), Qt::Key_Tab);
            }
            QTest::keyClick(w->focusWidget(), Qt::Key_Return);
        });
        EXPECT_EQ(forms::choosePrinter().name, c.chosen);
    }
}

TEST(PrinterChoice, TheScriptAnswersInPlaceOfTheBox) {
    forms::ScriptedPrinterChoice choice;
    choice.answers.push_back(ChosenPrinter{QStringLiteral("Laser"), {}});
    EXPECT_EQ(forms::choosePrinter().name, QStringLiteral("Laser"));
    EXPECT_FALSE(forms::choosePrinter().chosen());
    EXPECT_EQ(choice.asked, 2);
}

}  // namespace
