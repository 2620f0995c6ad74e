#pragma once

#include <QString>

namespace funcoes {

// The text without the blanks at both ends (only blanks, as xBase trims).
QString trimBlanks(const QString& text);

}  // namespace funcoes
