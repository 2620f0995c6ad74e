/*
 * Creates or reuses one folder per user id and returns its path only after checking type, owner
 * and mode.
 */
#include "platform/temp_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QFile>
#include <QStandardPaths>
#include <cerrno>

namespace platform {

QString privateTempFolder() {
    QString base = QStandardPaths::writableLocation(QStandardPaths::TempLocation);
    // "/tmp//" becomes "/tmp"; a bare "/" is kept here and dropped when the name is joined.
    while (base.size() > 1 && base.endsWith(u'/')) {
        base.chop(1);
    }
    const QString folder =
        (base == u"/" ? QString() : base) + QStringLiteral("/korvine-") + QString::number(getuid());
    const QByteArray path = QFile::encodeName(folder);
    if (mkdir(path.constData(), 0700) != 0 && errno != EEXIST) {
        return QString();
    }
    // The checks and the mode change go through this descriptor, so they concern the same folder
    // even if the name is changed meanwhile.
    const int fd = open(path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        return QString();
    }
    struct stat info {};
    bool ours = fstat(fd, &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == getuid();
    if (ours && (info.st_mode & 0777) != 0700) {
        ours = fchmod(fd, 0700) == 0;
    }
    close(fd);
    return ours ? folder : QString();
}

}  // namespace platform
