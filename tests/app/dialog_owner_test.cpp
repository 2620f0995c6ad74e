// A dialog belongs to the window whose action opened it, whatever window the desktop made active
// meanwhile, and that window gets the keyboard back when the dialog ends.
#include <gtest/gtest.h>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>

#include "app/main_window_actions.h"
#include "forms/busy.h"
#include "forms/date_box.h"
#include "forms/form_registry.h"
#include "forms/printer_choice.h"
#include "support/gui_driving.h"
#include "support/open_tables.h"
#include "support/other_workstation.h"
#include "whole_program.h"

namespace {

// A null widget gives a readable name, so with no active window and no focus keyboard() yields
// "(none)/(none)" instead of crashing.
QString nameOf(const QWidget* w) {
    return w != nullptr ? w->objectName() : QStringLiteral("(none)");
}

// Where the keyboard is: "active window/focus widget".
QString keyboard() {
    return nameOf(QApplication::activeWindow()) + QLatin1Char('/') + nameOf(QApplication::focusWidget());
}

// The printer choice as the desktop closes it: the box goes, another window of the program is made
// active, and no printer was chosen.
class CancelledWhileAnotherWindowComesForward : public forms::PrinterChoiceHandler {
  public:
    explicit CancelledWhileAnotherWindowComesForward(QWidget* forward) : m_forward(forward) {}
    forms::ChosenPrinter choose(const QStringList&, const QString&, const QString&) override {
        // The other window comes forward before the empty choice is returned, so the caller's "no
        // printer" box is raised while the wrong window is already active.
        testing_support::activate(m_forward);
        return {};
    }

  private:
    // Clears itself if the window is destroyed before the choice is asked.
    QPointer<QWidget> m_forward;
};

class DialogOwner : public app_test::WholeProgram {
  protected:
    void TearDown() override {
        // The report is opened from the list, so it is released before it. Windows a test never
        // opened are skipped, and all this happens before the base class takes the program down.
        for (const char* name : {"janelaimprimeagendamento", "janelaagendamento", "janelarecados"}) {
            if (QWidget* w = forms::findWindow(QString::fromLatin1(name))) {
                forms::releaseWindow(w);
            }
        }
        WholeProgram::TearDown();
    }

    // The appointments report's selection window, opened from the list as a person does, with the
    // whole month selected.
    QWidget* openReport() {
        QTest::mouseClick(child<QToolButton>("botaoagendar"), Qt::LeftButton);
        QWidget* list = forms::findWindow(QStringLiteral("janelaagendamento"));
        // ASSERT_NE cannot be used in a function that returns a value, so a missing window is
        // recorded here and nullptr returned; the tests assert on the result.
        EXPECT_NE(list, nullptr);
        if (list == nullptr) {
            return nullptr;
        }
        QTest::mouseClick(testing_support::child<QToolButton>(list, "botaoimprime"), Qt::LeftButton);
        QWidget* report = forms::findWindow(QStringLiteral("janelaimprimeagendamento"));
        EXPECT_NE(report, nullptr);
        if (report != nullptr) {
            // Typed as day, month, year: 1 to 31 December 2026. The end date comes last, and the
            // first test expects the keyboard back in that field.
            testing_support::retype(testing_support::child<forms::DateBox>(report, "txdatainicial"),
                                    QStringLiteral("01122026"));
            testing_support::retype(testing_support::child<forms::DateBox>(report, "txdatafinal"),
                                    QStringLiteral("31122026"));
        }
        return report;
    }
};

TEST_F(DialogOwner, TheReportsNoPrinterBoxIsTheReportsThoughTheMainWindowCameForward) {
    QWidget* report = openReport();
    ASSERT_NE(report, nullptr);
    CancelledWhileAnotherWindowComesForward choice(m_window);
    const forms::ScopedPrinterChoiceHandler installed(choice);
    // Forgets boxes from the opening steps, so the one text and owner 0 below belong to the click
    // on the print button.
    m_boxes.seen.clear();
    m_boxes.owners.clear();
    QTest::mouseClick(testing_support::child<QToolButton>(report, "botaoimprime"), Qt::LeftButton);

    ASSERT_EQ(m_boxes.texts(), QStringList{QStringLiteral("Não há impressora selecionada.")});
    EXPECT_EQ(m_boxes.owners.value(0).toStdString(), "janelaimprimeagendamento");
    // Activation may arrive only through the event loop, hence the wait. The comparison after it
    // repeats the condition so that a failure shows where the keyboard really was.
    testing_support::waitFor(
        [] { return keyboard() == QStringLiteral("janelaimprimeagendamento/txdatafinal"); });
    EXPECT_EQ(keyboard().toStdString(), "janelaimprimeagendamento/txdatafinal");
    EXPECT_TRUE(m_ended.empty());
}

TEST_F(DialogOwner, TheLockFailureOfTheDeliveredMessagesIsTheMessagesWindowsThoughTheMainWindowIsActive) {
    addMessage("20261216", "09:00");
    QTest::mouseClick(child<QToolButton>("botaorecado"), Qt::LeftButton);
    QPointer<QWidget> received = forms::findWindow(QStringLiteral("janelarecados"));
    ASSERT_NE(received, nullptr);
    const std::string delivered = dataFile(QStringLiteral("recadoen.DBF")).toStdString();
    // The record number after the last one, read before the lock is taken: a table of 4 records
    // gives 5.
    const store::RecNo next = store::workspace().get("recadoen").recCount() + 1;
    m_boxes.seen.clear();
    m_boxes.owners.clear();
    {
        // Lives only in this block, so the hold covers the click and is over before the checks.
        testing_support::OtherWorkstation other(delivered, next,
                                                testing_support::OtherWorkstation::Hold::LockByte);
        ASSERT_TRUE(other.locked());
        // The person's click, while the desktop still has the main window active.
        testing_support::activate(m_window);
        QTest::mouseClick(testing_support::child<QToolButton>(received, "botaoentregue"), Qt::LeftButton);
    }
    ASSERT_FALSE(m_boxes.seen.empty());
    EXPECT_TRUE(m_boxes.seen.back().text.contains(QStringLiteral("RECADOS ENTREGUES")))
        << m_boxes.seen.back().text.toStdString();
    // The last owner goes with the last box checked above. If no owner was recorded, value(-1)
    // gives an empty name and the comparison fails without reading out of range.
    EXPECT_EQ(m_boxes.owners.value(m_boxes.owners.size() - 1).toStdString(), "janelarecados");
    testing_support::waitFor(
        [] { return nameOf(QApplication::activeWindow()) == QStringLiteral("janelarecados"); });
    EXPECT_EQ(nameOf(QApplication::activeWindow()).toStdString(), "janelarecados");
}

TEST_F(DialogOwner, TheReportsPreviewIsTheReportsThoughTheListWasClickedWhileItsPagesWereRecorded) {
    QWidget* report = openReport();
    ASSERT_NE(report, nullptr);
    QPointer<QWidget> list = forms::findWindow(QStringLiteral("janelaagendamento"));
    forms::ScriptedPrinterChoice choice;
    choice.answers.push_back(forms::ChosenPrinter{forms::pdfPrinterName(),
                                                  QDir(QDir::tempPath()).filePath(QStringLiteral("AG.pdf"))});
    testing_support::child<QCheckBox>(report, "txvisualizar")->setChecked(true);

    // A click on the list during the recording: the click is dropped, the desktop activates the list.
    bool clicked = false;
    // With an interval of 0 the timer fires on each pass of the event loop, so it gets its turn
    // when the recording lets events through. It must be running before the print click, which
    // does not return until the recording is over.
    auto* knock = new QTimer(report);
    QObject::connect(knock, &QTimer::timeout, knock, [&] {
        if (forms::BusyWindows::active() && list) {
            // Stopped before the click and the activation, since either may process events and
            // would otherwise let the timer knock a second time.
            knock->stop();
            QTest::mouseClick(list, Qt::LeftButton);
            testing_support::activate(list);
            clicked = true;
        }
    });
    knock->start(0);
    QString previewOwner;
    // Set up before the print click because the preview appears during it. The parent's name is
    // read first, as Escape then closes the preview and lets the click return.
    testing_support::whenWindow(QStringLiteral("janelavisualiza"), [&](QWidget* preview) {
        previewOwner = nameOf(preview->parentWidget());
        testing_support::activate(preview);
        QTest::keyClick(preview, Qt::Key_Escape);
    });
    QTest::mouseClick(testing_support::child<QToolButton>(report, "botaoimprime"), Qt::LeftButton);
    // The timer's function refers to this test's local variables, and it would go on firing during
    // the wait below if the recording had never been seen.
    delete knock;

    // Without this check the test could pass with the list never having been activated, proving
    // nothing about the owner.
    EXPECT_TRUE(clicked) << "the recording ended before the click";
    EXPECT_EQ(previewOwner.toStdString(), "janelaimprimeagendamento");
    testing_support::waitFor(
        [] { return nameOf(QApplication::activeWindow()) == QStringLiteral("janelaimprimeagendamento"); });
    EXPECT_EQ(nameOf(QApplication::activeWindow()).toStdString(), "janelaimprimeagendamento");
    EXPECT_TRUE(m_ended.empty());
}

}  // namespace
