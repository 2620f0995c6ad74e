/*
 * Builds the main window's frame and handles its end. Esc, Alt+F4 and the close box lead to
 * FINALIZA, which asks first and releases the windows only after a yes. WRELEASE, registered as
 * the window's release handler, closes the tables before it erases the temporary file.
 */
#include "shell/main_window.h"

#include <QCloseEvent>
#include <QFile>
#include <QIcon>
#include <QKeySequence>
#include <QShortcut>

#include "environment/abre_arq.h"
#include "forms/actions.h"
#include "forms/form_registry.h"
#include "forms/release_all.h"
#include "forms/window_setup.h"
#include "funcoes/msgbox.h"
#include "globals/globals.h"
#include "platform/blanks.h"
#include "shell/main_window_contents.h"

namespace shell {

QString mainWindowTitle(const QString& company) {
    return PRODUCT_TITLE + QStringLiteral(" - ") + platform::trimBlanks(company);
}

MainWindow::MainWindow() {
    setObjectName(QStringLiteral("janelaagenda"));
}

void MainWindow::closeEvent(QCloseEvent* event) {
    forms::askThroughRoutine(this, event, &FINALIZA);
}

MainWindow* createMainWindow() {
    auto* window = new MainWindow;
    // Qt must not count this window when it decides whether the last one has closed; the way out
    // is releaseAllWindows().
    window->setAttribute(Qt::WA_QuitOnClose, false);
    window->setWindowTitle(mainWindowTitle(environment::C_EMPRESA));
    window->resize(environment::LJANELA, environment::AJANELA);
    window->move(0, 0);
    const QString icon = QStringLiteral(":/ICONEAB");
    if (QFile::exists(icon)) {
        window->setWindowIcon(QIcon(icon));
    }
    // Hot keys act only while the main window is the active window.
    for (const QKeySequence& key : {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::ALT | Qt::Key_F4)}) {
        forms::addShortcut(window, key, [] { FINALIZA(); });
    }
    // Registered before the contents are built, because the notices and WRELEASE reach the window
    // through the form registry.
    forms::setMainWindow(window);
    forms::setReleaseHandler(window, &WRELEASE);
    return window;
}

bool FINALIZA() {
    if (!funcoes::CONFIRMA(QStringLiteral("Confirma a saída do sistema?") + QStringLiteral("\r\n") +
                           QStringLiteral("(Faça o Backup regularmente!)"))) {
        return false;
    }
    forms::releaseAllWindows();
    return true;
}

void WRELEASE() {
    environment::FECHA_ARQ();
    // Null when no main window is registered; the temporary file is erased all the same, only
    // without the status texts.
    auto* window = qobject_cast<QMainWindow*>(forms::mainWindow());
    const QString temporary = environment::W_ARQUIV1;
    if (!temporary.isEmpty() && QFile::exists(temporary)) {
        if (window != nullptr) {
            setStatusItem(*window, 1,
                          QStringLiteral("Excluindo ") + temporary + QStringLiteral(". Por favor aguarde!"));
        }
        QFile::remove(temporary);
    }
    if (window != nullptr) {
        setStatusItem(*window, 1, QStringLiteral("DORIX Solução em TI"));
    }
}

}  // namespace shell
