#include "app/korvine.h"

#include <QApplication>
#include <cstdio>

#include "app/main_window_actions.h"
#include "environment/abre_arq.h"
#include "environment/ambiente.h"
#include "environment/cria_arq.h"
#include "forms/focus_marks.h"
#include "forms/guarded.h"
#include "forms/lock_wait.h"
#include "forms/message_box.h"
#include "forms/modal_restore.h"
#include "forms/release_all.h"
#include "funcoes/textos.h"
#include "platform/clock.h"
#include "platform/error_log.h"
#include "shell/application.h"
#include "shell/main_window.h"
#include "shell/main_window_contents.h"
#include "shell/notices.h"
#include "store/warnings.h"

namespace app {

namespace {

// The scrambling constant is read from the environment: a value that is not a whole number stops the
// start, before anything is written, instead of failing inside the first action that scrambles.
bool scramblingConstantAccepted() {
    try {
        funcoes::fcriptoConstant();
        return true;
    } catch (const funcoes::FcriptoSettingError& e) {
        forms::MessageRequest box;
        box.title = QStringLiteral("Pare");
        box.text = QString::fromStdString(e.what()) + QStringLiteral(" O Sistema não será iniciado.");
        box.icon = forms::MsgIcon::Stop;
        box.buttons = forms::MsgButtons::Ok;
        forms::showMessage(box);
        forms::endProgram(1);
        return false;
    }
}

}  // namespace

bool startUp() {
    forms::showFocusMarks();
    if (!scramblingConstantAccepted() || !environment::AMBIENTE()) {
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
    // What the store could not do but worked on without goes to the error log (or, where that
    // cannot be written, to standard error).
    const store::ScopedWarningHandler warnings([](const std::string& text) {
        if (!platform::appendErrorLog(platform::errorLogPath(), platform::clock().now(),
                                      QString::fromStdString(text))) {
            std::fprintf(stderr, "korvine: %s\n", text.c_str());
        }
    });
    const forms::ScopedLockWaits lockWaits;
    return shell::runGuarded(&MAIN);
}

}  // namespace app
