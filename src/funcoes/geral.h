#pragma once

#include <QString>

// The library's own start-up and close-down for programs built on it.
namespace funcoes {

inline const QString EXIT_STAMP_FILE = QStringLiteral("USUADX.INI");

// The library's environment (a twin of environment::AMBIENTE without the settings file): its
// program-wide variables and path slots, Portuguese texts, "Times New Roman" 10, dates and hidden
// deleted records, one copy, Enter moving on, browses that do not move their table, index files
// locked by the store's second lock layout, and a warning on a screen narrower than 1024 pixels.
// Ends the process (exit code 0) when another copy is running. Gives true.
bool SETAGERAL();

// Erases the files named in path slots 1 to 4000 and writes the exit stamp (user code, date and
// time) into "USUADX.INI" in the user's Documents folder.
void FECHAGERAL();

// Asks the user to close with the window's X button; gives false.
bool WN_FINALIZAB();

// Does nothing.
void LIMPAMEMORIARAM();

}  // namespace funcoes
