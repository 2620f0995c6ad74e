/*
 * Builds field text as tables store it; padded counts bytes, so convert with ansi before padding.
 */
#include "support/field_text.h"

#include "platform/codepage.h"

namespace testing_support {

std::string ansi(const QString& text) {
    return platform::toAnsi(text);
}

std::string padded(const std::string& text, std::size_t width) {
    std::string s = text.substr(0, width);
    s.resize(width, ' ');
    return s;
}

}  // namespace testing_support
