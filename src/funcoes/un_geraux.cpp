/*
 * Builds an unused temporary file name from a short prefix, the clock and a counter, making its
 * folders on the way. UN_GERAUX and UN_GERIND both go through freshName, which keeps no state
 * between calls. The caller must check for an empty result and create the file itself.
 */
#include "funcoes/un_geraux.h"

#include "platform/blanks.h"
#include "platform/clock.h"
#include "platform/paths.h"
#include "platform/temp_folder.h"

#include <sys/stat.h>
#include <QDir>
#include <QFile>

namespace funcoes {

namespace {

QString settlePrefix(const QString& prefix) {
    QString result =
        platform::trimBlanks(platform::isAllBlanks(prefix) ? QStringLiteral("tmp") : prefix.left(3));
    // A separator would put the file into another folder.
    result.replace(u'/', u'_');
    // A NUL would end the path early once it reaches the system as a C string.
    result.replace(QChar(u'\0'), u'_');
    return result;
}

void makeFolder(const QString& path, mode_t mode) {
    // A folder that exists or cannot be made is passed over.
    mkdir(QFile::encodeName(path).constData(), mode);
}

QString freshName(const QString& prefix, int place) {
    const QString pre = settlePrefix(prefix);
    const QString date = platform::clock().today().toString(QStringLiteral("ddMMyyyy"));
    const QString dated = QStringLiteral("DORIX") + date;

    QString folder;
    if (place == 0 || place == 1) {
        const QString privateFolder = platform::privateTempFolder();
        if (privateFolder.isEmpty()) {
            return QString();
        }
        folder = platform::joinPath(privateFolder, dated);
        makeFolder(folder, 0700);
    } else {
        const QString temp = platform::joinPath(QDir::currentPath(), QStringLiteral("TEMP"));
        // mkdir makes one level only, so TEMP has to come before the dated folder in it; the umask
        // still narrows 0777.
        makeFolder(temp, 0777);
        folder = platform::joinPath(temp, dated);
        makeFolder(folder, 0777);
    }

    // The counter starts at 1 on each call and rises only past names found on disk; 1 gives 001,
    // and 1000 simply takes four digits.
    int counter = 1;
    for (;;) {
        const QString time = platform::clock().now().time().toString(QStringLiteral("HHmmss"));
        const QString name = pre + date + time + QStringLiteral("%1").arg(counter, 3, 10, QChar(u'0')) +
                             QStringLiteral(".TMP");
        if (!platform::existsNoCase(platform::joinPath(folder, name))) {
            return platform::joinPath(folder, name);
        }
        ++counter;
    }
}

}  // namespace

QString UN_GERAUX(const QString& prefix, int place) {
    return freshName(prefix, place);
}

QString UN_GERIND(const QString& prefix, int place) {
    return freshName(prefix, place);
}

}  // namespace funcoes
