#pragma once

#include <QString>

namespace funcoes {

inline const QString VERSION_TABLE = QStringLiteral("versao.DBF");
inline const QString UPDATER = QStringLiteral("UPDATE.EXE");

// Compares the installed version, the first record of "versao.DBF" in folder (created when missing;
// an empty table gets a record with version 1), with C_VERSAO. Equal: true. Different: the updater
// "UPDATE.EXE" of the current folder is handed to the desktop, without waiting, and false. A table
// that cannot be opened or created (held elsewhere, a missing folder, a damaged file): an information
// box and false.
bool WN_TESTAVERSAO(const QString& folder);

}  // namespace funcoes
