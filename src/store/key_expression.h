#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "store/types.h"

namespace store {

// An index key expression over a table's fields: field names of character fields, DTOS(date),
// STR(number, width), joined by "+" (blanks allowed around every part).
class KeyExpression {
  public:
    // Throws StoreError (naming `file`) when the text is not such an expression over these fields.
    KeyExpression(std::string_view text, const std::vector<FieldDef>& fields, const std::vector<int>& offsets,
                  const std::string& file);

    const std::string& text() const { return m_text; }
    int width() const { return m_width; }
    // Writes the key of a record (flag byte first) into out[0 .. width).
    void evaluate(const char* record, char* out) const;
    std::string evaluate(const char* record) const;

  private:
    enum class Kind { Copy, Str };
    struct Part {
        Kind kind;
        int offset;  // in the record
        int fieldWidth;
        int width;  // of the result
    };
    std::string m_text;
    std::vector<Part> m_parts;
    int m_width = 0;
};

// Field codecs shared by the work area and the key expressions.
long long parseNumber(const char* field, int width);
// Right-aligned digits with `decimals` places; false when the value does not fit.
bool formatNumber(long long value, int width, int decimals, char* out);

}  // namespace store
