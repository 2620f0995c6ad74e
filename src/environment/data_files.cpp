/*
 * Turns the configured folder and plain file names into paths, reading the globals again at each
 * call, so a changed setting takes effect at once.
 */
#include "environment/data_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "globals/globals.h"
#include "platform/blanks.h"
#include "platform/paths.h"

namespace environment {

QString dataFolder() {
    return platform::trimBlanks(C_DADOS);
}

QString dataFilePath(const QString& fileName) {
    const QString path = platform::joinPath(dataFolder(), fileName);
    const QString existing = platform::findExisting(path);
    // A file that does not exist still gets a usable path, which lets callers create it there.
    return existing.isEmpty() ? path : existing;
}

bool dataFolderExists() {
    const QString folder = dataFolder();
    const QString existing = platform::findExisting(folder.isEmpty() ? QStringLiteral("/") : folder);
    // A plain file of that name does not count as the folder.
    return !existing.isEmpty() && QFileInfo(existing).isDir();
}

QString defaultDataFolder() {
    return platform::joinPath(platform::trimBlanks(C_GERAL), QStringLiteral("ARQUIVO"));
}

std::string storePath(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

}  // namespace environment
