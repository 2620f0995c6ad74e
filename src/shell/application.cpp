#include "shell/application.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>
#include <QSocketNotifier>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>

#include "environment/abre_arq.h"
#include "forms/busy.h"
#include "forms/form_registry.h"
#include "forms/guarded.h"
#include "forms/message_box.h"
#include "forms/release_all.h"
#include "platform/clock.h"
#include "platform/error_log.h"

namespace shell {

namespace {

int g_terminationPipe[2] = {-1, -1};

extern "C" void onTerminationRequest(int) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_terminationPipe[1], &byte, 1);
}

}  // namespace

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {
    setQuitOnLastWindowClosed(false);
    watchTerminationRequests();
}

void Application::watchTerminationRequests() {
    if (g_terminationPipe[0] >= 0 ||
        ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, g_terminationPipe) != 0) {
        return;
    }
    auto* notifier = new QSocketNotifier(g_terminationPipe[0], QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, forms::guarded([] {
                char byte = 0;
                while (::read(g_terminationPipe[0], &byte, 1) > 0) {
                }
                // A wait that writes a file or the tables ends first; one for another program's
                // lock is given up.
                forms::BusyWindows::endWhenIdle([] {
                    // Before the main window exists there is no WRELEASE to erase the temporary table.
                    if (forms::mainWindow() == nullptr) {
                        environment::dropTemporaryTable();
                    }
                    forms::releaseAllWindows();
                });
            }));
    struct sigaction action {};
    action.sa_handler = &onTerminationRequest;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
        ::sigaction(signal, &action, nullptr);
    }
}

bool Application::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const forms::WaitGivenUp&) {  // the end asked meanwhile runs next
    } catch (...) {
        fatalError(forms::describeError(std::current_exception()));
    }
    return false;
}

void fatalError(const QString& error) {
    static bool failing = false;
    const QString log = platform::errorLogPath();
    std::fprintf(stderr, "korvine: %s\n", error.toLocal8Bit().constData());
    if (!failing) {
        failing = true;
        int logError = 0;
        const bool logged = platform::appendErrorLog(log, platform::clock().now(), error, &logError);
        forms::MessageRequest box;
        box.title = QStringLiteral("Erro");
        // An installed program's folder may take no log: the person is told where it was not written.
        box.text = error + (logged ? QStringLiteral("\r\n\r\nRegistrado em ") + log
                                   : QStringLiteral("\r\n\r\nNão foi possível registrar o erro em %1: %2.")
                                         .arg(log, QString::fromLocal8Bit(std::strerror(logError))));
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
    } catch (const forms::WaitGivenUp&) {
        // Given up for the end asked from outside, which runs now: the event loop is not reached.
        forms::BusyWindows::runWhatWaited();
    } catch (...) {
        fatalError(forms::describeError(std::current_exception()));
        return 1;
    }
    return 0;
}

}  // namespace shell
