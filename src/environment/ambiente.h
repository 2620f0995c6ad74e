#pragma once

#include <QString>

#include "platform/ini_file.h"
#include "platform/screen.h"

namespace environment {

inline const QString SETTINGS_FILE = QStringLiteral("CONFIGDX.INI");
inline const QString SETTINGS_SECTION = QStringLiteral("Config");
inline const QString KEY_EMPRESA = QStringLiteral("Nomeempresa");
inline const QString KEY_DADOS = QStringLiteral("Bancodedados");
inline const QString DEFAULT_EMPRESA = QStringLiteral("EMPRESA PADRÃO");
inline const QString HELP_FILE = QStringLiteral("KORVINE.HLP");

// The start-up environment: program-wide variables and lists, Portuguese texts, default font,
// single copy, date rules, hidden deleted records, screen size, the settings file (created on the
// first run) and the help file. Ends the process (exit code 0) when another copy is running.
bool AMBIENTE();

// The settings file: C_GERAL's "CONFIGDX.INI" (an existing file of another case is used).
QString settingsPath();
// Opens the settings file (creating it); when it cannot, shows the information box
// "Error opening a file INI. DOS ERROR: " + the system's error number and gives false.
bool openSettings(platform::IniFile& ini);

// The registered help file (empty when there is none) and its display by the desktop's handler.
QString helpFile();
bool showHelp();

}  // namespace environment
