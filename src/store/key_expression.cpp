/*
 * A key expression is parsed once, in the constructor, into a list of parts, each with its offset
 * in the record and its width in the key. evaluate() then walks that list for each record without
 * looking at the text or the field names again, copying bytes or reformatting numbers. The two
 * number codecs below work on fixed-width text fields that have no terminating zero.
 */
#include "store/key_expression.h"

#include <cctype>
#include <cstring>

namespace store {

namespace {

bool sameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

// Reads the text from left to right with one position and no way back. It holds a view of the text
// and a reference to the file name, so both must outlive it.
class Parser {
  public:
    Parser(std::string_view s, const std::string& file) : m_s(s), m_file(file) {}

    void blanks() {
        while (m_pos < m_s.size() && (m_s[m_pos] == ' ' || m_s[m_pos] == '\t'))
            ++m_pos;
    }
    bool atEnd() {
        blanks();
        return m_pos >= m_s.size();
    }
    // Blanks are skipped even when the character is not there; the position otherwise stays, so
    // the caller can try something else.
    bool take(char c) {
        blanks();
        if (m_pos < m_s.size() && m_s[m_pos] == c) {
            ++m_pos;
            return true;
        }
        return false;
    }
    void expect(char c) {
        if (!take(c))
            fail();
    }
    std::string_view name() {
        blanks();
        const std::size_t start = m_pos;
        while (m_pos < m_s.size() &&
               (std::isalnum(static_cast<unsigned char>(m_s[m_pos])) || m_s[m_pos] == '_'))
            ++m_pos;
        if (m_pos == start)
            fail();
        return m_s.substr(start, m_pos - start);
    }
    int number() {
        blanks();
        int v = 0;
        const std::size_t start = m_pos;
        // The limit keeps v at five digits, far from overflow. Of 123456 it takes 12345 and leaves
        // the 6, on which the expect(')') that follows fails.
        while (m_pos < m_s.size() && std::isdigit(static_cast<unsigned char>(m_s[m_pos])) && v < 10000)
            v = v * 10 + (m_s[m_pos++] - '0');
        if (m_pos == start)
            fail();
        return v;
    }
    [[noreturn]] void fail() const {
        throw StoreError(m_file, "unsupported key expression \"" + std::string(m_s) + "\"");
    }

  private:
    std::string_view m_s;
    std::size_t m_pos = 0;
    const std::string& m_file;
};

}  // namespace

// Stops at the first character that is not a digit, so "  12.75" gives 12 and a blank field 0. The
// bound on v ends the loop at 18 significant digits, which fit a long long.
long long parseNumber(const char* field, int width) {
    int i = 0;
    while (i < width && field[i] == ' ')
        ++i;
    bool negative = false;
    if (i < width && (field[i] == '-' || field[i] == '+')) {
        negative = field[i] == '-';
        ++i;
    }
    long long v = 0;
    while (i < width && field[i] >= '0' && field[i] <= '9' && v < 100000000000000000LL) {
        v = v * 10 + (field[i] - '0');
        ++i;
    }
    return negative ? -v : v;
}

// value is a whole number and the decimals are plain zeros. The text is built backwards and
// reversed into out: 42 with width 8 and 2 decimals becomes "   42.00". When it returns false, out
// is untouched.
bool formatNumber(long long value, int width, int decimals, char* out) {
    char digits[40];  // decimals, point, 20 digits and a sign
    // With at most 17 decimals the longest text is 17 + 1 + 20 + 1 = 39 characters, within digits.
    if (decimals < 0 || decimals > 17 || width < 1)
        return false;
    int n = 0;
    // Negating as unsigned also works for the smallest long long, whose positive value does not
    // fit the signed type.
    unsigned long long u =
        value < 0 ? 0ULL - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
    for (int i = 0; i < decimals; ++i)
        digits[n++] = '0';
    if (decimals > 0)
        digits[n++] = '.';
    do {
        digits[n++] = static_cast<char>('0' + u % 10);
        u /= 10;
    } while (u != 0);
    if (value < 0)
        digits[n++] = '-';
    if (n > width)
        return false;
    std::memset(out, ' ', static_cast<std::size_t>(width - n));
    for (int i = 0; i < n; ++i)
        out[width - 1 - i] = digits[i];
    return true;
}

KeyExpression::KeyExpression(std::string_view text, const std::vector<FieldDef>& fields,
                             const std::vector<int>& offsets, const std::string& file)
    : m_text(text) {
    Parser p(text, file);
    auto findField = [&](std::string_view n) -> int {
        for (std::size_t i = 0; i < fields.size(); ++i)
            if (sameName(fields[i].name, n))
                return static_cast<int>(i);
        throw StoreError(file, "key expression \"" + m_text + "\" names an unknown field");
    };
    do {
        const std::string_view word = p.name();
        // DTOS and STR count as functions only when a parenthesis follows; otherwise the word is
        // looked up as a field name. A date is stored as eight digits, year first, so its bytes
        // can be copied as they stand.
        if (sameName(word, "DTOS") && p.take('(')) {
            const int f = findField(p.name());
            p.expect(')');
            if (fields[static_cast<std::size_t>(f)].type != FieldType::Date)
                p.fail();
            m_parts.push_back({Kind::Copy, offsets[static_cast<std::size_t>(f)], 8, 8});
        } else if (sameName(word, "STR") && p.take('(')) {
            const int f = findField(p.name());
            int width = 10;
            if (p.take(','))
                width = p.number();
            p.expect(')');
            const FieldDef& fd = fields[static_cast<std::size_t>(f)];
            if (fd.type != FieldType::Numeric || width < 1 || width > 255)
                p.fail();
            m_parts.push_back({Kind::Str, offsets[static_cast<std::size_t>(f)], fd.width, width});
        } else {
            const int f = findField(word);
            const FieldDef& fd = fields[static_cast<std::size_t>(f)];
            if (fd.type != FieldType::Character)
                p.fail();
            m_parts.push_back({Kind::Copy, offsets[static_cast<std::size_t>(f)], fd.width, fd.width});
        }
        m_width += m_parts.back().width;
    } while (p.take('+'));
    // The loop ends at the first part not followed by "+", so text left over here is an error.
    if (!p.atEnd())
        p.fail();
    if (m_width > 256)
        throw StoreError(file, "key of \"" + m_text + "\" is too long");
}

// Writes exactly width() bytes and no terminating zero. The parts go in order: a 6-byte character
// field plus DTOS fill bytes 0 to 5 and 6 to 13.
void KeyExpression::evaluate(const char* record, char* out) const {
    for (const Part& part : m_parts) {
        if (part.kind == Kind::Copy) {
            std::memcpy(out, record + part.offset, static_cast<std::size_t>(part.width));
        } else if (!formatNumber(parseNumber(record + part.offset, part.fieldWidth), part.width, 0, out)) {
            // A number too wide for its part still fills it, so the parts after it keep their
            // places: 1234 in STR(n, 3) becomes "***".
            std::memset(out, '*', static_cast<std::size_t>(part.width));
        }
        out += part.width;
    }
}

std::string KeyExpression::evaluate(const char* record) const {
    std::string key(static_cast<std::size_t>(m_width), ' ');
    evaluate(record, key.data());
    return key;
}

}  // namespace store
