/*
 * Checks the store at byte level: how index keys are ordered, how a key is built from a raw
 * record, and how field values are laid out in the table file. The key tests work on a record put
 * together by hand, with no file involved. The field tests write through a WorkArea and compare
 * both what it reads back and the bytes on disk. In both layouts byte 0 of a record is the
 * deletion mark, so the first field starts at offset 1.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "store/key_expression.h"
#include "store/key_order.h"
#include "store/work_area.h"
#include "store_test_util.h"

using namespace store;
using store_test::TempDir;

namespace {

// Builds the bytes in ascending order of weight, so a byte's position is the weight it must have.
// Bytes 00 to 40 keep their own value, the capitals take 65 to 113, 5B to 60 take 114 to 119, and
// the small letters 120 to 168. For example, 41 ("A") weighs 65 and, after five accented forms, 42
// ("B") weighs 71.
TEST(KeyOrder, WeightsFollowTheTableExactly) {
    std::vector<unsigned> expected;
    for (unsigned b = 0x00; b <= 0x40; ++b)
        expected.push_back(b);
    const std::vector<unsigned> capitals = {
        0x41, 0xB5, 0xB7, 0xB6, 0xC7, 0x8E, 0x42, 0x43, 0x80, 0x44, 0x45, 0x90, 0xD4, 0xD2, 0x46, 0x47, 0x48,
        0x49, 0xD6, 0xDE, 0xD7, 0xD8, 0x4A, 0x4B, 0x4C, 0x4D, 0x4E, 0xA5, 0x4F, 0xE0, 0xE3, 0xE2, 0xE5, 0x99,
        0x50, 0x51, 0x52, 0x53, 0x54, 0x55, 0xE9, 0xEB, 0xEA, 0x9A, 0x56, 0x57, 0x58, 0x59, 0x5A};
    const std::vector<unsigned> small = {
        0x61, 0xA0, 0x85, 0x83, 0xC6, 0x84, 0x62, 0x63, 0x87, 0x64, 0x65, 0x82, 0x8A, 0x88, 0x66, 0x67, 0x68,
        0x69, 0xA1, 0x8D, 0x8C, 0x8B, 0x6A, 0x6B, 0x6C, 0x6D, 0x6E, 0xA4, 0x6F, 0xA2, 0x95, 0x93, 0xE4, 0x94,
        0x70, 0x71, 0x72, 0x73, 0x74, 0x75, 0xA3, 0x97, 0x96, 0x81, 0x76, 0x77, 0x78, 0x79, 0x7A};
    ASSERT_EQ(capitals.size(), 49u);
    ASSERT_EQ(small.size(), 49u);
    expected.insert(expected.end(), capitals.begin(), capitals.end());
    for (unsigned b = 0x5B; b <= 0x60; ++b)
        expected.push_back(b);
    expected.insert(expected.end(), small.begin(), small.end());
    std::set<unsigned> seen(expected.begin(), expected.end());
    // The remaining bytes follow in code order from weight 169. A byte listed twice above would
    // push the total past 256 and fail the size check.
    for (unsigned b = 0; b < 256; ++b)
        if (!seen.count(b))
            expected.push_back(b);
    ASSERT_EQ(expected.size(), 256u);
    const std::uint8_t* w = keyWeights();
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(w[expected[i]], i) << "byte " << std::hex << expected[i];
}

TEST(KeyOrder, StoredAnsiTextSortsByTheCodePageWeights) {
    // Some literals are split because a hex escape takes in every hex digit after it: "\xC7"
    // followed directly by "A" would be read as one larger number. The text with a zero byte is
    // given its length, since it would otherwise end at that byte.
    struct Case {
        std::string lower, higher;
    } cases[] = {
        {"ANA", "ANABEL"},  // a prefix first
        {"AZEVEDO",
         "\xC7"
         "ANDIDO"},  // stored "Ç" (C7) after the names beginning with A
        {"\xC7"
         "ANDIDO",
         "BRUNO"},                // ... and before those beginning with B
        {"ZULMIRA", "\xC9RICA"},  // stored "É" (C9) after every letter
        {"zelia", "\xC9RICA"},
        {"\xC1LVARO", "\xC9RICA"},   // both outside the letter lists: code order
        {"ANA MARIA", "ANA-MARIA"},  // blank before punctuation
        {"9", "A"},
        {"Z", "["},
        {"`", "a"},
        {std::string("A\0", 2), "A "},
        {"CONCEICZ",
         "CONCEI\x80"
         "A"},  // byte 80 (CP850 "Ç") after C ...
        {"CONCEI\x80"
         "Z",
         "CONCEID"},  // ... and before D
    };
    for (const Case& c : cases) {
        // The expected order comes from the weights: stored C7 weighs 69, between "A" (65) and "B"
        // (71), while C9 is in neither letter list and so comes after "z". Both directions are
        // tested, so a comparison that always gave the same sign would fail.
        EXPECT_LT(compareKeys(c.lower, c.higher), 0) << c.lower << " < " << c.higher;
        EXPECT_GT(compareKeys(c.higher, c.lower), 0) << c.higher << " > " << c.lower;
    }
    EXPECT_EQ(compareKeys("MARIA", "MARIA"), 0);
}

std::vector<FieldDef> keyFields() {
    return {{"nome", FieldType::Character, 10, 0}, {"data", FieldType::Date, 8, 0},
            {"hora", FieldType::Character, 5, 0},  {"codigo", FieldType::Numeric, 6, 0},
            {"tipo", FieldType::Numeric, 1, 0},    {"valor", FieldType::Numeric, 8, 2}};
}

// Running sums of the field widths after the deletion mark: 1, 1+10=11, 11+8=19, 19+5=24, 24+6=30,
// 30+1=31. They must change together with keyFields().
std::vector<int> keyOffsets() {
    return {1, 11, 19, 24, 30, 31};
}

// The numbers are inserted as they come, so the caller must pass exactly six characters for codigo
// and one for tipo, or the later offsets no longer fit. The eight blanks at the end are the field
// valor.
std::string keyRecord(const std::string& nome, const std::string& data, const std::string& hora,
                      const std::string& codigo, const std::string& tipo) {
    return " " + store_test::padded(nome, 10) + store_test::padded(data, 8) + store_test::padded(hora, 5) +
           codigo + tipo + "        ";
}

// Field and function names match in either case and blanks around the parts are ignored, yet
// text() returns the expression unchanged. STR without a width gives ten characters, and a number
// too wide for its width becomes asterisks: 426 in two places gives "**".
TEST(KeyExpression, EvaluatesEveryForm) {
    struct Case {
        const char* text;
        int width;
        std::string expected;
    } cases[] = {
        {"nome", 10, "JOAO      "},
        {"NOME", 10, "JOAO      "},
        {"DTOS(data) + hora", 13, "2024053108:15"},
        {"DTOS(data)+hora", 13, "2024053108:15"},
        {"  dtos( data )  +  hora  ", 13, "2024053108:15"},
        {"DTOS(data)+hora+STR(codigo,6)+STR(tipo,1)", 20, "2024053108:15   4262"},
        {"STR(codigo)", 10, "       426"},
        {"STR(codigo,2)", 2, "**"},
        {"hora+nome", 15, "08:15JOAO      "},
    };
    const std::string rec = keyRecord("JOAO", "20240531", "08:15", "   426", "2");
    for (const Case& c : cases) {
        KeyExpression e(c.text, keyFields(), keyOffsets(), "x.NTX");
        EXPECT_EQ(e.width(), c.width) << c.text;
        EXPECT_EQ(e.evaluate(rec.data()), c.expected) << c.text;
        EXPECT_EQ(e.text(), c.text);
    }
}

TEST(KeyExpression, BlankDatesAndNumbers) {
    KeyExpression e("DTOS(data)+hora+STR(codigo,6)+STR(tipo,1)", keyFields(), keyOffsets(), "x.NTX");
    const std::string rec = keyRecord("", "", "", "      ", " ");
    // A blank date and hour give 13 blanks; the blank numbers count as zero and are right-aligned,
    // adding five blanks and "0", then "0". That keeps the key at its full width of 20.
    EXPECT_EQ(e.evaluate(rec.data()), "                  00");
    EXPECT_EQ(e.evaluate(keyRecord("", "", "", "    -5", "1").data()), std::string(13, ' ') + "    -5" + "1");
}

// The constructor itself must refuse these, before a record is seen. Besides broken syntax and
// unknown names, a bare date or number is refused, as is a function applied to a field of the
// wrong type.
TEST(KeyExpression, RejectsWhatItCannotEvaluate) {
    for (const char* text : {"", "nome+", "+nome", "outro", "DTOS(hora)", "STR(hora,3)", "UPPER(nome)",
                             "data", "codigo", "nome hora", "DTOS(data", "STR(codigo,0)"}) {
        EXPECT_THROW(KeyExpression(text, keyFields(), keyOffsets(), "x.NTX"), StoreError) << text;
    }
}

class FieldCodec : public ::testing::Test {
  protected:
    void SetUp() override {
        path = dir.file("codec.DBF");
        ASSERT_TRUE(createTable(path, {{"nome", FieldType::Character, 10, 0},
                                       {"assunto", FieldType::Character, 400, 0},
                                       {"codigo", FieldType::Numeric, 6, 0},
                                       {"valor", FieldType::Numeric, 8, 2},
                                       {"data", FieldType::Date, 8, 0}}));
        ASSERT_TRUE(area.open(path, OpenMode::Exclusive));
        // Gives the tests a current record to write to; its fields start out blank.
        ASSERT_TRUE(area.append());
    }
    // Commits first, so that pending changes are in the file when it is read. The header takes 32
    // bytes, 32 for each of the five fields and 2 more, 194 in all; the first record follows.
    // Within the result nome starts at 1, assunto at 11, codigo at 411, valor at 417 and data at
    // 425.
    std::string rawRecord() {
        area.commit();
        const std::string bytes = store_test::readFile(path);
        return bytes.substr(32 + 32 * 5 + 2, 1 + 10 + 400 + 6 + 8 + 8);
    }
    // Declared before area, so the table object is destroyed first, while its folder still exists.
    TempDir dir;
    std::string path;
    WorkArea area;
};

// Values come back at the full field width, blanks included: "ANA" reads as "ANA" plus seven
// blanks, and thirteen characters are cut to ten without an error.
TEST_F(FieldCodec, CharacterFieldsArePaddedOrCut) {
    struct Case {
        std::string in, stored;
    } cases[] = {{"", "          "},
                 {"ANA", "ANA       "},
                 {"0123456789", "0123456789"},
                 {"0123456789ABC", "0123456789"},
                 {"JOS\xC9  ", "JOS\xC9      "}};
    for (const Case& c : cases) {
        area.putC("nome", c.in);
        EXPECT_EQ(area.getC("NOME"), c.stored);
        EXPECT_EQ(rawRecord().substr(1, 10), c.stored);
    }
}

TEST_F(FieldCodec, WideCharacterFieldKeepsItsWidth) {
    const std::string header = store_test::readFile(path).substr(0, 32 + 32 * 5 + 2);
    // Offset 64 is the second field's descriptor, after the file header and the first one. Its
    // bytes 16 and 17 together hold the width, low byte first, because 400 does not fit in one
    // byte.
    EXPECT_EQ(static_cast<unsigned char>(header[32 + 32 + 16]), 144);  // 400 = 144 + 1 * 256
    EXPECT_EQ(static_cast<unsigned char>(header[32 + 32 + 17]), 1);
    EXPECT_EQ(area.fields()[1].width, 400);
    const std::string text(450, 'x');
    area.putC("assunto", text);
    EXPECT_EQ(area.getC("assunto"), std::string(400, 'x'));
    EXPECT_THROW(area.putC("codigo", "1"), StoreError);  // not a character field
}

TEST_F(FieldCodec, NumbersAreRightAlignedAndBlanksReadZero) {
    // A number never written is stored as blanks, not as a digit, but still reads as zero.
    EXPECT_EQ(area.getN("codigo"), 0);
    EXPECT_EQ(area.getC("codigo"), "      ");
    struct Case {
        long long value;
        std::string codigo, valor;
    } cases[] = {{0, "     0", "    0.00"},
                 {426, "   426", "  426.00"},
                 {-5, "    -5", "   -5.00"},
                 {999999, "999999", "*"}};
    for (const Case& c : cases) {
        area.putN("codigo", c.value);
        EXPECT_EQ(area.getN("codigo"), c.value);
        EXPECT_EQ(rawRecord().substr(411, 6), c.codigo);
        // The asterisk marks a value that must be refused: with two decimals 999999 becomes
        // "999999.00", nine characters for a field of eight.
        if (c.valor != "*") {
            area.putN("valor", c.value);
            EXPECT_EQ(rawRecord().substr(417, 8), c.valor);
            EXPECT_EQ(area.getN("valor"), c.value);
        } else {
            EXPECT_THROW(area.putN("valor", c.value), StoreError);
        }
    }
    // Both need seven characters, the minus sign included, and the field has six. The refused
    // writes leave the last good value, 999999, in place.
    EXPECT_THROW(area.putN("codigo", 1000000), StoreError);
    EXPECT_THROW(area.putN("codigo", -100000), StoreError);
    EXPECT_EQ(area.getN("codigo"), 999999);
}

TEST_F(FieldCodec, DatesAreDigitsOrBlanks) {
    EXPECT_EQ(area.getD("data"), "");
    area.putD("data", "20240229");
    EXPECT_EQ(area.getD("data"), "20240229");
    EXPECT_EQ(rawRecord().substr(425, 8), "20240229");
    area.putD("data", "");
    // No date is stored as eight blanks, and both an empty text and eight blanks are accepted for
    // it; either way it reads back as an empty text.
    EXPECT_EQ(rawRecord().substr(425, 8), "        ");
    area.putD("data", "        ");
    EXPECT_EQ(area.getD("data"), "");
    // Separators, seven digits, nine digits and a letter: just eight digits or a blank date may be
    // written.
    for (const char* bad : {"2024-02-29", "2024022", "202402299", "2024022x"})
        EXPECT_THROW(area.putD("data", bad), StoreError) << bad;
    EXPECT_THROW(area.putD("nome", "20240101"), StoreError);
    EXPECT_THROW(area.getC("semcampo"), StoreError);
    EXPECT_EQ(area.fieldIndex("Data"), 4);
    // Asking for the position of an unknown field gives -1, whereas reading a value from one
    // throws.
    EXPECT_EQ(area.fieldIndex("nada"), -1);
    // Field 0 is nome, still blank: the refused date above left nothing in it.
    EXPECT_EQ(area.getRaw(0), "          ");
}

}  // namespace
