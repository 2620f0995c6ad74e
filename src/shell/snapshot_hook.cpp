/*
 * Takes one snapshot of the contacts browse and the screen, and only when the environment names a
 * folder. A delayed call gives the window time to appear. Each result is written under a temporary
 * name and then renamed.
 */
#include "shell/snapshot_hook.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QMainWindow>
#include <QPixmap>
#include <QPointer>
#include <QScreen>
#include <QTimer>

#include "forms/actions.h"
#include "forms/data_browse.h"

namespace shell {

namespace {

constexpr int kSettleMs = 1500;

void takeSnapshot(QMainWindow* window, const QString& folder) {
    QDir().mkpath(folder);
    // Written under other names first, so that a reader never sees half a file.
    const QDir dir(folder);
    QFile rows(dir.filePath(QStringLiteral("browseagenda.part")));
    // Without a browse or a writable file no rows are written, but the screen is still attempted.
    if (auto* browse = window->findChild<forms::DataBrowse*>(QStringLiteral("browseagenda"));
        browse != nullptr && rows.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        for (int row = 0; row < browse->rowCount(); ++row) {
            rows.write(QByteArray::number(browse->rowRecNo(row)) + '\t' +
                       browse->cellText(row, 0).trimmed().toUtf8() + '\n');
        }
    }
    rows.close();
    // QFile::rename() does not replace an existing file, so the old one has to go first.
    QFile::remove(dir.filePath(QStringLiteral("browseagenda.txt")));
    rows.rename(dir.filePath(QStringLiteral("browseagenda.txt")));
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        // The suffix .png stays last because save() takes the picture format from it.
        const QString part = dir.filePath(QStringLiteral("janelaagenda.part.png"));
        if (screen->grabWindow(0).save(part)) {
            QFile::remove(dir.filePath(QStringLiteral("janelaagenda.png")));
            QFile::rename(part, dir.filePath(QStringLiteral("janelaagenda.png")));
        }
    }
}

}  // namespace

void installSnapshotHook(QMainWindow& window) {
    const QString folder = qEnvironmentVariable("KORVINE_SNAPSHOT");
    if (folder.isEmpty()) {
        return;
    }
    // Becomes null if the window is destroyed before the delay is over.
    QPointer<QMainWindow> target(&window);
    forms::runLater(kSettleMs, &window, [target, folder] {
        if (target != nullptr) {
            takeSnapshot(target, folder);
        }
    });
}

}  // namespace shell
