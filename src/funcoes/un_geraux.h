#pragma once

#include <QString>

namespace funcoes {

// A fresh name for a private temporary file: folder, prefix (1 to 3 characters, "tmp" by default),
// ddmmyyyy, hhmmss, a three-digit counter and ".TMP". Place 1 (or 0): a dated "DORIX" folder in the
// user's private temporary folder; any other place: in "TEMP" under the current folder. The folders
// are created, the file is not. Empty when the private temporary folder cannot be had safely.
QString UN_GERAUX(const QString& prefix = QString(), int place = 1);

// Twin of UN_GERAUX with a counter of its own.
QString UN_GERIND(const QString& prefix = QString(), int place = 1);

}  // namespace funcoes
