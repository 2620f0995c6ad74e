#include "shell/application.h"

#include <cstdio>
#include <exception>

#include "environment/abre_arq.h"
#include "forms/message_box.h"
#include "forms/release_all.h"
#include "platform/clock.h"
#include "platform/error_log.h"

namespace shell {

namespace {

QString describe(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Erro desconhecido");
    }
}

}  // namespace

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {
    setQuitOnLastWindowClosed(false);
}

bool Application::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        fatalError(describe(std::current_exception()));
    }
    return false;
}

void fatalError(const QString& error) {
    static bool failing = false;
    const QString log = platform::errorLogPath();
    std::fprintf(stderr, "korvine: %s\n", error.toLocal8Bit().constData());
    if (!failing) {
        failing = true;
        const bool logged = platform::appendErrorLog(log, platform::clock().now(), error);
        forms::MessageRequest box;
        box.title = QStringLiteral("Erro");
        box.text = error + (logged ? QStringLiteral("\r\n\r\nRegistrado em ") + log : QString());
        box.icon = forms::MsgIcon::Stop;
        box.buttons = forms::MsgButtons::Ok;
        forms::showMessage(box);
        failing = false;
    }
    try {
        environment::dropTemporaryTable();
    } catch (...) {  // nothing more can be done on the way out
    }
    forms::endProgram(1);
}

int runGuarded(const std::function<void()>& body) {
    try {
        body();
    } catch (...) {
        fatalError(describe(std::current_exception()));
        return 1;
    }
    return 0;
}

}  // namespace shell
