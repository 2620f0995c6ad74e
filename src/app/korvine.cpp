#include "app/korvine.h"

#include <QApplication>

#include "app/main_window_actions.h"
#include "environment/abre_arq.h"
#include "environment/ambiente.h"
#include "environment/cria_arq.h"
#include "forms/guarded.h"
#include "forms/modal_restore.h"
#include "shell/application.h"
#include "shell/main_window.h"
#include "shell/main_window_contents.h"
#include "shell/notices.h"

namespace app {

bool startUp() {
    if (!environment::AMBIENTE()) {
        return false;
    }
    environment::CRIA_ARQ();
    if (!environment::ABRE_ARQ()) {
        return false;
    }
    plugMainWindowActions();
    forms::bringModalWindowsBack();
    shell::MainWindow* window = shell::createMainWindow();
    shell::buildMainWindowContents(*window);
    shell::WN_BUSCARECADO();
    shell::WN_BUSCAAGENDA();
    shell::selectContactsBrowse(*window);
    window->showMaximized();
    window->activateWindow();
    return true;
}

void MAIN() {
    if (startUp()) {
        QApplication::exec();
    }
}

int runProgram(int argc, char** argv) {
    shell::Application application(argc, argv);
    const forms::ScopedErrorHandler errors(&shell::fatalError);
    return shell::runGuarded(&MAIN);
}

}  // namespace app
