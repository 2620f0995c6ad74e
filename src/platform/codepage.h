#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace platform {

// The one conversion between the program's text (QString) and the tables' Windows-1252 bytes.
QString fromAnsi(std::string_view bytes);
// Characters that Windows-1252 cannot hold become '?'.
std::string toAnsi(const QString& text);
bool ansiCanHold(QChar c);
bool ansiCanHold(const QString& text);
// Case partners inside Windows-1252 (never "ß" -> "SS"; letters without a partner stay).
QChar ansiUpper(QChar c);
QChar ansiLower(QChar c);
QString ansiUpper(const QString& text);
QString ansiLower(const QString& text);

}  // namespace platform
