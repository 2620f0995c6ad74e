// A PDF file that cannot be written, chosen for either report: the printer choice says so and stays
// open; the file the person corrects it to takes the pages, and no other message is shown.
#include <gtest/gtest.h>
#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTest>
#include <QToolButton>

#include "forms/date_box.h"
#include "forms/form_registry.h"
#include "support/gui_driving.h"
#include "support/pdf_support.h"
#include "whole_program.h"

namespace {

// Drives both reports through the printer choice with a PDF path that cannot be written, then with
// one that can. A test first arms callbacks for the windows to come, then clicks the print button;
// the callback for the choice types both paths and stores what it saw in m_stayedOpen and m_said.
// After the click, expectSaidAndNothingElse judges those members and the test reads the PDF. The
// base fixture supplies the contacts, the appointments and the main window.
class UnwritablePdf : public app_test::WholeProgram {
  protected:
    // The windows opened by a test go first, while the tables and actions that the base class
    // takes down are still there.
    void TearDown() override {
        for (const char* name : {"janelaimprimeagendamento", "janelaagendamento"}) {
            if (QWidget* w = forms::findWindow(QString::fromLatin1(name))) {
                forms::releaseWindow(w);
            }
        }
        WholeProgram::TearDown();
    }

    // In the printer choice: the PDF row, a file in a folder that does not exist, OK; what the box
    // then says (the folder in full, as its line's tip gives it); the file corrected and Enter.
    void chooseMissingFolderThenCorrect(const QString& corrected) {
        // Must be called before the click that opens the choice. The callback runs after this
        // method has returned, so corrected is captured by value.
        testing_support::whenWindow(QStringLiteral("janelaimpressora"), [this, corrected](QWidget* box) {
            // The End key moves to the last row, which is the PDF one.
            QTest::keyClick(testing_support::child(box, "lstimpressoras"), Qt::Key_End);
            QWidget* file = testing_support::child(box, "txarquivopdf");
            testing_support::retype(file, m_root.filePath(QStringLiteral("falta/AGENDA.pdf")));
            QTest::mouseClick(testing_support::child(box, "btok"), Qt::LeftButton);
            // Noted between the refused OK and the correction, since the box will have closed by
            // the time the test can look.
            m_stayedOpen = box->isVisible();
            // The notice and the tip are joined by a space into one sentence ending in the full
            // folder path.
            m_said = testing_support::child<QLabel>(box, "lbavisopdf")->text() + QLatin1Char(' ') +
                     testing_support::child<QLabel>(box, "lbpastapdf")->toolTip();
            testing_support::retype(file, corrected);
            QTest::keyClick(file, Qt::Key_Return);
        });
    }

    void expectSaidAndNothingElse() {
        EXPECT_TRUE(m_stayedOpen);
        EXPECT_EQ(m_said.toStdString(),
                  "A pasta do arquivo PDF não foi encontrada: " +
                      QDir::cleanPath(m_root.filePath(QStringLiteral("falta"))).toStdString());
        EXPECT_TRUE(m_boxes.seen.empty()) << m_boxes.texts().join(QLatin1Char('|')).toStdString();
    }

    // Starts as false, so a choice that never appeared fails the check too.
    bool m_stayedOpen = false;
    QString m_said;
};

TEST_F(UnwritablePdf, ThePhoneListGoesIntoTheFileTheChoiceWasCorrectedTo) {
    const QString corrected = m_root.filePath(QStringLiteral("TELEFONES.pdf"));
    chooseMissingFolderThenCorrect(corrected);
    // The phone list passes through a preview, whose print action leads on to the printer choice;
    // both callbacks are therefore armed before the click.
    testing_support::whenWindow(QStringLiteral("janelavisualiza"), [](QWidget* preview) {
        preview->findChild<QAction*>(QStringLiteral("acaoimprime"))->trigger();
    });
    QTest::mouseClick(child<QToolButton>("botaoimprime"), Qt::LeftButton);

    expectSaidAndNothingElse();
    ASSERT_TRUE(QFile::exists(corrected));
    EXPECT_TRUE(pdf_support::text(corrected).contains(QLatin1String("ANA MARIA")));
}

TEST_F(UnwritablePdf, TheAppointmentsReportGoesIntoTheFileTheChoiceWasCorrectedTo) {
    QTest::mouseClick(child<QToolButton>("botaoagendar"), Qt::LeftButton);
    QWidget* list = forms::findWindow(QStringLiteral("janelaagendamento"));
    ASSERT_NE(list, nullptr);
    QTest::mouseClick(testing_support::child<QToolButton>(list, "botaoimprime"), Qt::LeftButton);
    QWidget* report = forms::findWindow(QStringLiteral("janelaimprimeagendamento"));
    ASSERT_NE(report, nullptr);
    // Typed as day, month and year: 1 to 31 December 2026, which takes in all 28 appointments of
    // the fixture.
    testing_support::retype(testing_support::child<forms::DateBox>(report, "txdatainicial"),
                            QStringLiteral("01122026"));
    testing_support::retype(testing_support::child<forms::DateBox>(report, "txdatafinal"),
                            QStringLiteral("31122026"));
    const QString corrected = m_root.filePath(QStringLiteral("AGENDAMENTO.pdf"));
    chooseMissingFolderThenCorrect(corrected);
    QTest::mouseClick(testing_support::child<QToolButton>(report, "botaoimprime"), Qt::LeftButton);

    expectSaidAndNothingElse();
    ASSERT_TRUE(QFile::exists(corrected));
    // The total must be the fixture's 28 appointments; the word boundary keeps a number such as
    // 280 from matching.
    EXPECT_TRUE(pdf_support::text(corrected).contains(QRegularExpression(QStringLiteral("TOTAL\\s+28\\b"))));
}

}  // namespace
