/*
 * Checks that trimming and the all-blanks test count only the space character as blank, so tabs,
 * CR and LF stop a trim. One table drives the QString and the std::string_view overloads alike, so
 * both string types must give the same result on each row.
 */
#include "platform/blanks.h"

#include <gtest/gtest.h>

namespace {

struct BlankCase {
    const char* name;
    const char* text;
    // Expected text with both ends trimmed, while right has only its end trimmed: "  Texto  "
    // gives "Texto" and "  Texto".
    const char* both;
    const char* right;
};

class Blanks : public ::testing::TestWithParam<BlankCase> {};

TEST_P(Blanks, OnlyBlanksAreRemovedAndTabsAndLineEndsStay) {
    const BlankCase& c = GetParam();
    EXPECT_EQ(platform::trimBlanks(QString::fromUtf8(c.text)), QString::fromUtf8(c.both));
    EXPECT_EQ(platform::trimRightBlanks(QString::fromUtf8(c.text)), QString::fromUtf8(c.right));
    EXPECT_EQ(platform::trimBlanks(std::string_view(c.text)), c.both);
    EXPECT_EQ(platform::trimRightBlanks(std::string_view(c.text)), c.right);
}

// The name becomes part of the test name, so it must be unique and hold only letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Texts, Blanks,
    ::testing::Values(BlankCase{"Empty", "", "", ""}, BlankCase{"AllBlanks", "   ", "", ""},
                      BlankCase{"BothEnds", "  Texto  ", "Texto", "  Texto"},
                      BlankCase{"InnerBlanksKept", " São  João ", "São  João", " São  João"},
                      BlankCase{"TabsKept", "\tA\t", "\tA\t", "\tA\t"},
                      BlankCase{"LineEndsKept", " A\r\n ", "A\r\n", " A\r\n"},
                      BlankCase{"NoBlanks", "ABC", "ABC", "ABC"}),
    [](const ::testing::TestParamInfo<BlankCase>& p) { return std::string(p.param.name); });

TEST(Blanks, AllBlanksMeansEmptyOrBlanksAloneButNotATab) {
    EXPECT_TRUE(platform::isAllBlanks(QString()));
    EXPECT_TRUE(platform::isAllBlanks(QStringLiteral("    ")));
    EXPECT_FALSE(platform::isAllBlanks(QStringLiteral(" \t ")));
    EXPECT_FALSE(platform::isAllBlanks(QStringLiteral(" a ")));
}

}  // namespace
