// Test helper: the program's start-up ("program") or its error handler ("fatal-event", "fatal-action",
// "fatal-startup", "fatal-running") in a child process; "program-read-only-settings" starts as
// "program" with a settings file that refuses every write, as on a read-only mount. Message boxes are
// not shown: each is printed on standard output as "BOX<tab>title<tab>text" and answered with its
// default button. "program" prints "READY<tab>title of the main window" once the message loop runs;
// "program-save-contact" does the same, then, at a first line on its standard input, opens the contact
// editor and types "CARLOS" as a person would and prints "TYPED"; at a second line, presses "Grava",
// printing "WAITING" once a wait is on. "fatal-unlogged" is "fatal-startup" in an executable's folder
// that takes no new file.
#include <unistd.h>
#include <QSocketNotifier>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <cerrno>
#include <cstdio>
#include <optional>
#include <stdexcept>

#include "app/korvine.h"

#include "forms/actions.h"
#include "forms/busy.h"
#include "forms/form_registry.h"
#include "forms/guarded.h"
#include "forms/lock_wait.h"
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

void say(const char* line) {
    std::printf("%s\n", line);
    std::fflush(stdout);
}

// At a first line on the standard input: the editor opened from the main window's "Novo" and a name
// typed; at a second, "Grava" pressed.
void saveContactWhenAsked(QObject* owner) {
    auto* input = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, owner);
    QObject::connect(input, &QSocketNotifier::activated, owner, [] {
        char line[16];
        if (::read(STDIN_FILENO, line, sizeof line) <= 0) {
            return;
        }
        if (QWidget* w = forms::findWindow(QStringLiteral("janelaedcontato"))) {
            auto* waiting = new QTimer(w);
            QObject::connect(waiting, &QTimer::timeout, waiting, [waiting] {
                if (forms::BusyWindows::active()) {
                    say("WAITING");
                    waiting->stop();
                }
            });
            waiting->start(10);
            QTest::mouseClick(w->findChild<QToolButton*>(QStringLiteral("botaograva")), Qt::LeftButton);
            return;
        }
        auto* editor = new QTimer(qApp);
        QObject::connect(editor, &QTimer::timeout, editor, [editor] {
            QWidget* w = forms::findWindow(QStringLiteral("janelaedcontato"));
            if (w == nullptr || !w->isVisible()) {
                return;
            }
            editor->deleteLater();
            QTest::keyClicks(w->findChild<QWidget*>(QStringLiteral("txnome")), QStringLiteral("CARLOS"));
            say("TYPED");
        });
        editor->start(10);
        QWidget* main = forms::findWindow(QStringLiteral("janelaagenda"));
        QTest::mouseClick(main->findChild<QToolButton*>(QStringLiteral("botaonovo")), Qt::LeftButton);
    });
}

}  // namespace

int main(int argc, char** argv) {
    shell::Application application(argc, argv);
    const forms::ScopedErrorHandler errors(&shell::fatalError);
    const forms::ScopedLockWaits lockWaits;
    PrintingBoxes boxes;
    const forms::ScopedMessageBoxHandler answering(boxes);
    const QString mode = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    std::optional<platform::ScopedIniWriteRefusal> readOnlyMount;
    if (mode == QStringLiteral("program-read-only-settings")) {
        readOnlyMount.emplace(EROFS);
    }
    if (mode == QStringLiteral("program-save-contact")) {
        saveContactWhenAsked(&application);
    }
    if (mode == QStringLiteral("program") || mode == QStringLiteral("program-save-contact") ||
        readOnlyMount) {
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
                 "usage: korvine_probe "
                 "program|program-save-contact|program-read-only-settings|fatal-event|fatal-action|"
                 "fatal-startup|fatal-unlogged|fatal-running\n");
    return 2;
}
