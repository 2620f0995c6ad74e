// The print actions of the main window as the start-up plugs them.
#include <gtest/gtest.h>
#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QUuid>

#include "app/korvine.h"
#include "forms/form_registry.h"
#include "forms/message_box.h"
#include "forms/printer_choice.h"
#include "forms/release_all.h"
#include "forms/session.h"
#include "store/workspace.h"

namespace {

// Runs the real start-up inside the test process, in an empty temporary folder, and clicks the
// print buttons as a user would. Scripted message boxes and a scripted printer choice stand in for
// the dialogs and record what was asked. The main window's button is tried first with no contacts,
// then the appointments list is opened and its own button clicked. The windows, tables and current
// folder are put back at the end.
TEST(PrintActions, ImprimeRunsThePhoneListAndTheListsImprimirOpensTheAppointmentsReport) {
    QTemporaryDir dir;
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    const forms::ScopedInstanceKey key(QStringLiteral("/test/korvine-") +
                                       QUuid::createUuid().toString(QUuid::WithoutBraces));
    forms::ScriptedMessageBoxes boxes;
    forms::ScriptedPrinterChoice choice;
    // The empty hook lets a request to end the program return here instead of ending the test
    // process.
    const forms::ScopedEndProgramHook endHook([](int) {});
    ASSERT_TRUE(app::startUp());

    auto* imprime =
        forms::control<QToolButton>(QStringLiteral("janelaagenda"), QStringLiteral("botaoimprime"));
    ASSERT_NE(imprime, nullptr);
    QTest::mouseClick(imprime, Qt::LeftButton);
    ASSERT_EQ(boxes.seen.size(), 1U);
    EXPECT_EQ(boxes.seen[0].text, QStringLiteral("Não há dados para imprimir."))
        << "the new data folder has no contact";
    // With nothing to print, the message comes instead of the printer choice, not after it.
    EXPECT_EQ(choice.asked, 0);

    // The appointments list's "&Imprimir" opens the report's selection window beside the list.
    auto* agendamento =
        forms::control<QToolButton>(QStringLiteral("janelaagenda"), QStringLiteral("botaoagendar"));
    ASSERT_NE(agendamento, nullptr);
    QTest::mouseClick(agendamento, Qt::LeftButton);
    auto* imprimir =
        forms::control<QToolButton>(QStringLiteral("janelaagendamento"), QStringLiteral("botaoimprime"));
    ASSERT_NE(imprimir, nullptr);
    QTest::mouseClick(imprimir, Qt::LeftButton);
    EXPECT_TRUE(forms::windowExists(QStringLiteral("janelaimprimeagendamento")));
    EXPECT_TRUE(imprimir->isEnabled()) << "the list stays usable";

    // Released in the reverse of the order they were opened; a window that is not there is
    // skipped.
    for (const char* name : {"janelaimprimeagendamento", "janelaagendamento", "janelaagenda"}) {
        if (QWidget* w = forms::findWindow(QString::fromLatin1(name))) {
            forms::releaseWindow(w);
        }
    }
    store::workspace().closeAll();
    QDir::setCurrent(previous);
    // No event loop runs here, so deletions put off with deleteLater have to be carried out by
    // hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace
