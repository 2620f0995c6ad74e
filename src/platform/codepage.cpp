/*
 * Converts between Windows-1252 bytes and QString and changes case within that character set. Both
 * directions share kHigh for the bytes 0x80 to 0x9F, indexed one way and searched the other; the
 * remaining bytes equal their Unicode numbers. A character without a byte is stored as '?', which
 * ansiCanHold can tell beforehand.
 */
#include "platform/codepage.h"

#include <array>

namespace platform {
namespace {

// Unicode of the bytes 0x80..0x9F; the five bytes Windows-1252 leaves unassigned map to the
// C1 control of the same number, as Windows does, so every byte goes there and back.
constexpr std::array<char16_t, 32> kHigh = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                            0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                            0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                            0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Byte for a character, or -1 when Windows-1252 has none.
int ansiByte(char16_t u) {
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
        return u;
    }
    // U+0080 itself ends at -1, since byte 0x80 is the euro sign, while U+0161 is found at index
    // 26 and gives 0x9A.
    for (std::size_t i = 0; i < kHigh.size(); ++i) {
        if (kHigh[i] == u) {
            return static_cast<int>(0x80 + i);
        }
    }
    return -1;
}

}  // namespace

QString fromAnsi(std::string_view bytes) {
    QString out;
    out.reserve(static_cast<qsizetype>(bytes.size()));
    for (char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        out.append(QChar(b >= 0x80 && b < 0xA0 ? kHigh[b - 0x80u] : char16_t{b}));
    }
    return out;
}

std::string toAnsi(const QString& text) {
    std::string out;
    out.reserve(static_cast<std::size_t>(text.size()));
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const int b = ansiByte(c.unicode());
        // Each half of a surrogate pair would give its own '?'; skipping the low half leaves one
        // for the pair, as b was taken from the high half and is -1.
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            ++i;  // one character outside the BMP: one '?'
        }
        out.push_back(b < 0 ? '?' : static_cast<char>(b));
    }
    return out;
}

bool ansiCanHold(QChar c) {
    return ansiByte(c.unicode()) >= 0;
}

// Surrogate halves have no byte, so a character outside the BMP fails; an empty text passes.
bool ansiCanHold(const QString& text) {
    for (QChar c : text) {
        if (!ansiCanHold(c)) {
            return false;
        }
    }
    return true;
}

QChar ansiUpper(QChar c) {
    const char16_t u = c.unicode();
    if (u >= 'a' && u <= 'z') {
        return QChar(static_cast<char16_t>(u - 0x20));
    }
    // 0xE9 (é) becomes 0xC9 (É). 0xF7 is the division sign, not a letter, and 0xDF (ß) lies below
    // the range and stays as it is.
    if (u >= 0xE0 && u <= 0xFE && u != 0xF7) {
        return QChar(static_cast<char16_t>(u - 0x20));
    }
    switch (u) {
        case 0x0161:
            return QChar(char16_t{0x0160});
        case 0x0153:
            return QChar(char16_t{0x0152});
        case 0x017E:
            return QChar(char16_t{0x017D});
        case 0x00FF:
            return QChar(char16_t{0x0178});
        default:
            return c;
    }
}

QChar ansiLower(QChar c) {
    const char16_t u = c.unicode();
    if (u >= 'A' && u <= 'Z') {
        return QChar(static_cast<char16_t>(u + 0x20));
    }
    // Stops at 0xDE, as 0xDF (ß) is already a small letter; 0xD7 is the multiplication sign.
    if (u >= 0xC0 && u <= 0xDE && u != 0xD7) {
        return QChar(static_cast<char16_t>(u + 0x20));
    }
    switch (u) {
        case 0x0160:
            return QChar(char16_t{0x0161});
        case 0x0152:
            return QChar(char16_t{0x0153});
        case 0x017D:
            return QChar(char16_t{0x017E});
        case 0x0178:
            return QChar(char16_t{0x00FF});
        default:
            return c;
    }
}

// One character for one, so the length is kept; QString::toUpper would turn ß into SS.
QString ansiUpper(const QString& text) {
    QString out(text);
    for (QChar& c : out) {
        c = ansiUpper(c);
    }
    return out;
}

QString ansiLower(const QString& text) {
    QString out(text);
    for (QChar& c : out) {
        c = ansiLower(c);
    }
    return out;
}

}  // namespace platform
