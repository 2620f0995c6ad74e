/*
 * Builds paths, looks them up without regard to case and locates the running executable. The
 * lookup walks down from "/" one component at a time, extending the part already found with the
 * spelling that exists on disk.
 */
#include "platform/paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace platform {

QString joinPath(const QString& folder, const QString& name) {
    if (folder.isEmpty()) {
        return QStringLiteral("/") + name;
    }
    if (folder.endsWith(QLatin1Char('/'))) {
        return folder + name;
    }
    return folder + QLatin1Char('/') + name;
}

QString findExisting(const QString& path) {
    if (path.isEmpty()) {
        return {};
    }
    // An exact hit comes back as given, even when relative; a path found by the walk below is
    // absolute.
    if (QFileInfo::exists(path)) {
        return path;
    }
    const QString absolute = QDir::cleanPath(QDir(QDir::currentPath()).absoluteFilePath(path));
    const QStringList parts = absolute.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString found = QStringLiteral("/");
    for (const QString& part : parts) {
        const QString exact = joinPath(found, part);
        if (QFileInfo::exists(exact)) {
            found = exact;
            continue;
        }
        // Hidden and system entries are included so that dot files can match too. The sorting
        // settles which name wins when several differ only in case.
        QStringList entries = QDir(found).entryList(
            QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
        QString match;
        for (const QString& entry : entries) {
            if (entry.compare(part, Qt::CaseInsensitive) == 0) {
                match = entry;
                break;
            }
        }
        if (match.isEmpty()) {
            return {};
        }
        found = joinPath(found, match);
    }
    return found;
}

bool existsNoCase(const QString& path) {
    return !findExisting(path).isEmpty();
}

// Qt needs the application object to give the path; before there is one, the kernel's link is
// resolved instead.
QString executablePath() {
    if (QCoreApplication::instance() != nullptr) {
        return QCoreApplication::applicationFilePath();
    }
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
}

QString executableFolder() {
    return QFileInfo(executablePath()).absolutePath();
}

}  // namespace platform
