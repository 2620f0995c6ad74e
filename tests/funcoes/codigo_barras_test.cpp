/*
 * Runs tables of digit strings through two check-digit functions and compares the one-character
 * results. GDVCB weights 3, 1, 3 from the right end, so it suits codes of different lengths;
 * GDVCB1 weights 1, 3, 1 from the left.
 */
#include "funcoes/codigo_barras.h"

#include <gtest/gtest.h>

namespace {

struct Code {
    const char* digits;
    const char* check;
};

TEST(Gdvcb, KnownGs1Codes) {
    const Code cases[] = {
        {"9638507", "4"},            // EAN-8
        {"5512345", "7"},            // EAN-8
        {"03600029145", "2"},        // UPC-A
        {"01234567890", "5"},        // UPC-A
        {"400638133393", "1"},       // EAN-13
        {"789100031550", "7"},       // EAN-13
        {"629104150021", "3"},       // EAN-13
        {"1001234560000", "2"},      // GTIN-14
        {"0001234560001", "2"},      // GTIN-14
        {"10614141234567890", "8"},  // SSCC
        {"", "0"},
        {"0000000", "0"},
        {"12A4", "1"},  // a non-digit counts 0, as "1204"
    };
    for (const auto& c : cases) {
        EXPECT_EQ(funcoes::GDVCB(QString::fromLatin1(c.digits)), QString::fromLatin1(c.check)) << c.digits;
    }
}

// Both functions agree when the text has an even number of characters, as with the 12-digit EAN-13
// bodies, because the last digit then weighs 3 either way; with odd lengths they can differ.
TEST(Gdvcb1, WeightsOneThreeFromTheLeft) {
    const Code cases[] = {
        {"400638133393", "1"},  // EAN-13
        {"789100031550", "7"},  // EAN-13
        {"629104150021", "3"},  // EAN-13
        {"", "0"},
        {"5", "5"},
        {"05", "5"},
        {"1", "9"},
        {"01", "7"},
        {"5512345", "3"},  // 5+15+1+6+3+12+5 = 47, unlike the EAN-8 digit 7
        {"X1", "7"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(funcoes::GDVCB1(QString::fromLatin1(c.digits)), QString::fromLatin1(c.check)) << c.digits;
    }
}

}  // namespace
