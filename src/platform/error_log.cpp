#include "platform/error_log.h"

#include <QFile>

#include "platform/paths.h"

namespace platform {

QString errorLogPath() {
    return joinPath(executableFolder(), QStringLiteral("ErrorLog.htm"));
}

bool appendErrorLog(const QString& path, const QDateTime& when, const QString& error) {
    QFile file(path);
    const bool fresh = !file.exists() || file.size() == 0;
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        return false;
    }
    QString html;
    if (fresh) {
        html += QStringLiteral(
            "<!DOCTYPE html>\n<html>\n<head><meta charset=\"utf-8\"><title>Korvine - Error "
            "Log</title></head>\n"
            "<body>\n<h1>Korvine - Error Log</h1>\n");
    }
    QString text = error.toHtmlEscaped();
    text.replace(QStringLiteral("\r\n"), QStringLiteral("<br>\n"))
        .replace(QLatin1Char('\n'), QStringLiteral("<br>\n"));
    html +=
        QStringLiteral("<hr>\n<p class=\"updated\">Date: %1 Time: %2</p>\n<p class=\"error\">Error: %3</p>\n")
            .arg(when.date().toString(QStringLiteral("dd/MM/yyyy")),
                 when.time().toString(QStringLiteral("HH:mm:ss")), text);
    const QByteArray bytes = html.toUtf8();
    return file.write(bytes) == bytes.size() && file.flush();
}

}  // namespace platform
