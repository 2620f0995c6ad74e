#pragma once

#include <QDateTime>
#include <QString>

namespace platform {

// "ErrorLog.htm" beside the executable.
QString errorLogPath();

// Appends one HTML record (date, time and the error) to the log at path, starting the page when the
// file is new. False when the file cannot be written.
bool appendErrorLog(const QString& path, const QDateTime& when, const QString& error);

}  // namespace platform
