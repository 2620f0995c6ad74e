#pragma once

#include <QDateTime>
#include <QString>

namespace platform {

// "ErrorLog.htm" beside the executable.
QString errorLogPath();

// Appends one HTML record (date, time and the error) to the log at path, starting the page when the
// file is new. False when the file cannot be written, with the system's error number in systemError.
bool appendErrorLog(const QString& path, const QDateTime& when, const QString& error,
                    int* systemError = nullptr);

}  // namespace platform
