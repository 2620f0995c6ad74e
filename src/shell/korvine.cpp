/*
 * Brings the program up in a fixed order and enters the event loop only when no step has refused.
 */
#include "shell/korvine.h"

#include <QApplication>

#include "contacts/main_window_actions.h"
#include "environment/abre_arq.h"
#include "environment/ambiente.h"
#include "environment/cria_arq.h"
#include "shell/application.h"
#include "shell/main_window.h"
#include "shell/main_window_contents.h"
#include "shell/notices.h"

namespace shell {

bool startUp() {
    if (!environment::AMBIENTE()) {
        return false;
    }
    environment::CRIA_ARQ();
    if (!environment::ABRE_ARQ()) {
        return false;
    }
    contacts::plugMainWindowActions();
    MainWindow* window = createMainWindow();
    buildMainWindowContents(*window);
    // Both checks need the main window registered and its labels built; any earlier they would
    // return without showing anything.
    WN_BUSCARECADO();
    WN_BUSCAAGENDA();
    selectContactsBrowse(*window);
    window->showMaximized();
    window->activateWindow();
    return true;
}

void MAIN() {
    if (startUp()) {
        QApplication::exec();
    }
}

// An early stop in startUp() is no error: MAIN simply returns and the exit code is 0.
int runProgram(int argc, char** argv) {
    Application app(argc, argv);
    return runGuarded(&MAIN);
}

}  // namespace shell
