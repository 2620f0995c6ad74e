/*
 * Checks the conversion between QString and single-byte ANSI text, and upper and lower case within
 * that code page. Characters the page cannot hold turn into question marks.
 */
#include "platform/codepage.h"

#include <gtest/gtest.h>

namespace {

TEST(CodePage, EveryByteGoesThereAndBack) {
    std::string all;
    // Starts at 1, so the zero byte is not covered.
    for (int b = 1; b < 256; ++b) {
        all.push_back(static_cast<char>(b));
    }
    EXPECT_EQ(platform::toAnsi(platform::fromAnsi(all)), all);
}

TEST(CodePage, KnownCharacters) {
    struct Case {
        char16_t unicode;
        int byte;
    } cases[] = {{u'Ç', 0xC7}, {u'ã', 0xE3}, {0x20AC, 0x80}, {0x2019, 0x92}, {0x0178, 0x9F}, {u'A', 0x41}};
    for (const auto& c : cases) {
        const std::string bytes = platform::toAnsi(QString(QChar(c.unicode)));
        ASSERT_EQ(bytes.size(), 1u);
        EXPECT_EQ(static_cast<unsigned char>(bytes[0]), c.byte);
        EXPECT_TRUE(platform::ansiCanHold(QChar(c.unicode)));
    }
}

TEST(CodePage, CharactersOutsideBecomeQuestionMarks) {
    EXPECT_FALSE(platform::ansiCanHold(QChar(char16_t{0x0394})));  // Greek capital delta
    // The emoji takes two UTF-16 units in a QString, yet must give one question mark, not two.
    EXPECT_EQ(platform::toAnsi(QString::fromUtf8("a\u0394b\U0001F600c")), "a?b?c");
}

TEST(CodePage, CaseStaysInsideTheCodePage) {
    // ß and µ stay because their capitals lie outside the page; ÷ must not turn into ×, which sits
    // 0x20 below it.
    EXPECT_EQ(platform::ansiUpper(QString::fromUtf8("ação ñ œ š ÿ ß µ ÷")),
              QString::fromUtf8("AÇÃO Ñ Œ Š Ÿ ß µ ÷"));
    EXPECT_EQ(platform::ansiLower(QString::fromUtf8("AÇÃO Œ Ÿ × É")), QString::fromUtf8("ação œ ÿ × é"));
}

}  // namespace
