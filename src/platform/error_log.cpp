/*
 * Appends error records to an HTML page whose closing tags are not written, so that each new
 * record can go straight at the end. The file is opened or created, an empty one gets the page
 * head, and head and record go out in a single writeAll call. Success needs both the write and the
 * close.
 */
#include "platform/error_log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>

#include "platform/file_writes.h"
#include "platform/paths.h"

namespace platform {

QString errorLogPath() {
    return joinPath(executableFolder(), QStringLiteral("ErrorLog.htm"));
}

bool appendErrorLog(const QString& path, const QDateTime& when, const QString& error, int* systemError) {
    const int fd = openForWriting(path, O_WRONLY | O_APPEND | O_CREAT, 0644);
    struct stat info {};
    if (fd < 0 || ::fstat(fd, &info) != 0) {
        if (systemError != nullptr) {
            *systemError = errno;
        }
        if (fd >= 0) {
            ::close(fd);
        }
        return false;
    }
    QString html;
    // Size decides, not existence, so a file that is there but empty also gets the head.
    if (info.st_size == 0) {
        html += QStringLiteral(
            "<!DOCTYPE html>\n<html>\n<head><meta charset=\"utf-8\"><title>Korvine - Error "
            "Log</title></head>\n"
            "<body>\n<h1>Korvine - Error Log</h1>\n");
    }
    // Escaping must come before the line-break tags go in, or they would be escaped too.
    QString text = error.toHtmlEscaped();
    text.replace(QStringLiteral("\r\n"), QStringLiteral("<br>\n"))
        .replace(QLatin1Char('\n'), QStringLiteral("<br>\n"));
    // One arg call fills all three places at once, so a "%1" inside the error text is left alone.
    html +=
        QStringLiteral("<hr>\n<p class=\"updated\">Date: %1 Time: %2</p>\n<p class=\"error\">Error: %3</p>\n")
            .arg(when.date().toString(QStringLiteral("dd/MM/yyyy")),
                 when.time().toString(QStringLiteral("HH:mm:ss")), text);
    const QByteArray bytes = html.toUtf8();
    const bool written = writeAll(fd, -1, bytes.constData(), static_cast<std::size_t>(bytes.size()));
    // close can overwrite errno, so the write's error is kept first.
    const int writeError = errno;
    const bool closed = ::close(fd) == 0;
    if (!(written && closed) && systemError != nullptr) {
        *systemError = written ? errno : writeError;
    }
    return written && closed;
}

}  // namespace platform
