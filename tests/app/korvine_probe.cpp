// Test helper: the program's start-up ("program") or its error handler ("fatal-event", "fatal-action",
// "fatal-startup", "fatal-running") in a child process; "program-read-only-settings" starts as
// "program" with a settings file that refuses every write, as on a read-only mount. Message boxes are
// not shown: each is printed on standard output as "BOX<tab>title<tab>text" and answered with its
// default button. "program" prints "READY<tab>title of the main window" once the message loop runs.
// "fatal-unlogged" is "fatal-startup" in an executable's folder that takes no new file.
#include <QTimer>
#include <cerrno>
#include <cstdio>
#include <optional>
#include <stdexcept>

#include "app/korvine.h"

#include "forms/actions.h"
#include "forms/form_registry.h"
#include "forms/guarded.h"
#include "forms/message_box.h"
#include "platform/file_writes.h"
#include "platform/ini_file.h"
#include "platform/paths.h"
#include "shell/application.h"
#include "store/types.h"

namespace {

QByteArray oneLine(QString text) {
    return text.replace(QStringLiteral("\r\n"), QStringLiteral("\\n"))
        .replace(QLatin1Char('\n'), QStringLiteral("\\n"))
        .toUtf8();
}

class PrintingBoxes : public forms::MessageBoxHandler {
  public:
    forms::MsgResult answer(const forms::MessageRequest& request) override {
        std::printf("BOX\t%s\t%s\n", oneLine(request.title).constData(), oneLine(request.text).constData());
        std::fflush(stdout);
        return forms::defaultAnswer(request);
    }
};

}  // namespace

int main(int argc, char** argv) {
    shell::Application application(argc, argv);
    const forms::ScopedErrorHandler errors(&shell::fatalError);
    PrintingBoxes boxes;
    const forms::ScopedMessageBoxHandler answering(boxes);
    const QString mode = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    std::optional<platform::ScopedIniWriteRefusal> readOnlyMount;
    if (mode == QStringLiteral("program-read-only-settings")) {
        readOnlyMount.emplace(EROFS);
    }
    if (mode == QStringLiteral("program") || readOnlyMount) {
        QTimer::singleShot(0, [] {
            const QWidget* window = forms::findWindow(QStringLiteral("janelaagenda"));
            std::printf("READY\t%s\n", window != nullptr ? oneLine(window->windowTitle()).constData() : "");
            std::fflush(stdout);
        });
        return shell::runGuarded(&app::MAIN);
    }
    if (mode == QStringLiteral("fatal-event")) {
        QTimer::singleShot(0, [] { throw std::runtime_error("falha proposital <evento>"); });
        return shell::runGuarded([] { QApplication::exec(); });
    }
    if (mode == QStringLiteral("fatal-running")) {
        QTimer::singleShot(0, [] { throw std::runtime_error("falha proposital com tabelas abertas"); });
        return shell::runGuarded(&app::MAIN);
    }
    if (mode == QStringLiteral("fatal-action")) {
        // An action registered through the form library: the error handler, never the dispatch.
        forms::runLater(0, &application,
                        [] { throw store::StoreError("agenda.DBF", "falha proposital <ação>"); });
        return shell::runGuarded([] { QApplication::exec(); });
    }
    std::optional<platform::ScopedDiskFaults> installedFolder;
    if (mode == QStringLiteral("fatal-unlogged")) {
        installedFolder.emplace(platform::DiskFaults{.folderTakingNoNewFile = platform::executableFolder()});
    }
    if (mode == QStringLiteral("fatal-startup") || installedFolder) {
        return shell::runGuarded([] { throw std::runtime_error("falha proposital na partida"); });
    }
    std::fprintf(stderr,
                 "usage: korvine_probe program|program-read-only-settings|fatal-event|fatal-action|"
                 "fatal-startup|fatal-unlogged|fatal-running\n");
    return 2;
}
