#pragma once

// Texts as the tables store them.
#include <QString>
#include <cstddef>
#include <string>

namespace testing_support {

// text in the tables' code page.
std::string ansi(const QString& text);

// text cut or padded with blanks to width, as a field stores it.
std::string padded(const std::string& text, std::size_t width);

}  // namespace testing_support
