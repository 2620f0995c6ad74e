#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace platform {

// Blank trimming as xBase does it: only the blank (0x20) is removed; tabs, line ends and other spacing
// stay. QString::trimmed() removes all white space and must not stand in for these.

// The text without the blanks at both ends.
QString trimBlanks(const QString& text);
std::string trimBlanks(std::string_view text);

// The text without its trailing blanks (a stored field as a box shows it).
QString trimRightBlanks(const QString& text);
std::string trimRightBlanks(std::string_view text);

// True when the text is empty or holds blanks alone.
bool isAllBlanks(const QString& text);

}  // namespace platform
