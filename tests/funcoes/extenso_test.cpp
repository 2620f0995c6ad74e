/*
 * Checks the writing of amounts in words, first through EXTENSO and then through FMONTA, which
 * places one word on the lines. EXTENSO hands back the joined text and also leaves the single
 * lines in the shared list EXTENS, so the tests look at both after a call. Each call overwrites
 * EXTENS, and it must be read before the next one.
 */
#include "funcoes/extenso.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

// Stays outside the unnamed namespace because GoogleTest finds a PrintTo by the namespace of its
// argument's type, and QString is a global type.
static void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace {

using funcoes::EXTENS;
using funcoes::EXTENSO;

const QString kBlankLine(65, u' ');

// Lines 1 to 3 as EXTENSO leaves them: the lines before the last are given exactly, the last
// one is filled with blanks to 65 characters, and lines 4 to 6 are empty.
QStringList expectedLines(const QStringList& text) {
    // The list needs at least one entry, since last() is called on it; for blank lines, pass a
    // single empty string. leftJustified only pads, so a last line longer than 65 stays as it is.
    QStringList lines = text;
    lines.last() = lines.last().leftJustified(65, u' ');
    while (lines.size() < 3) {
        lines.append(kBlankLine);
    }
    lines << QString() << QString() << QString();
    return lines;
}

void expectWritten(double amount, const QStringList& text) {
    const std::optional<QString> result = EXTENSO(amount);
    // An ASSERT leaves only this helper; the calling test goes on with its next amount.
    ASSERT_TRUE(result.has_value()) << amount;
    const QStringList lines = expectedLines(text);
    EXPECT_EQ(EXTENS, lines) << amount;
    EXPECT_EQ(*result, lines.mid(0, 5).join(QString())) << amount;
}

struct Words {
    double amount;
    const char* words;
};

TEST(Extenso, AmountsThatFitOnOneLine) {
    // DE comes before REAIS only when nothing follows the millions or billions: 1000000 has it,
    // 1100000 does not. Cents do not count for this, as 1000000000.01 shows. The double nearest to
    // 1.005 lies slightly below it, yet a whole cent is expected.
    const Words cases[] = {
        {1, "HUM REAL"},
        {21, "VINTE E HUM REAIS"},
        {100, "CEM REAIS"},
        {100.10, "CEM REAIS E DEZ CENTAVOS"},
        {115, "CENTO E QUINZE REAIS"},
        {120, "CENTO E VINTE REAIS"},
        {999, "NOVECENTOS E NOVENTA E NOVE REAIS"},
        {1000, "HUM MIL REAIS"},
        {5000, "CINCO MIL REAIS"},
        {10000, "DEZ MIL REAIS"},
        {1000000, "HUM MILHAO DE REAIS"},
        {1100000, "HUM MILHAO CEM MIL REAIS"},
        {1001000, "HUM MILHAO HUM MIL REAIS"},
        {200000000, "DUZENTOS MILHOES DE REAIS"},
        {1000000000, "HUM BILHAO DE REAIS"},
        {1000000000.01, "HUM BILHAO DE REAIS E HUM CENTAVO"},
        {2000000000.50, "DOIS BILHOES DE REAIS E CINQUENTA CENTAVOS"},
        {2000001000, "DOIS BILHOES HUM MIL REAIS"},
        {0.01, "HUM CENTAVO"},
        {0.50, "CINQUENTA CENTAVOS"},
        {0.99, "NOVENTA E NOVE CENTAVOS"},
        {1.01, "HUM REAL E HUM CENTAVO"},
        {17.17, "DEZESSETE REAIS E DEZESSETE CENTAVOS"},
        {19.14, "DEZENOVE REAIS E QUATORZE CENTAVOS"},
        {1.005, "HUM REAL E HUM CENTAVO"},
        {1.004, "HUM REAL"},
        // Only exactly one real is singular.
        {1001, "HUM MIL HUM REAIS"},
        {1000001, "HUM MILHAO HUM REAIS"},
        {1000000001, "HUM BILHAO HUM REAIS"},
        {2001.01, "DOIS MIL HUM REAIS E HUM CENTAVO"},
    };
    for (const auto& c : cases) {
        expectWritten(c.amount, {QString::fromLatin1(c.words)});
    }
}

TEST(Extenso, WordBrokenAtASyllableWithAHyphen) {
    // The text up to "SEIS " takes 60 characters and CEN with its hyphen ends at 64. Adding TA
    // would reach 65 and leave no room for the hyphen, so the break comes before it.
    expectWritten(1234.56, {"HUM MIL DUZENTOS E TRINTA E QUATRO REAIS E CINQUENTA E SEIS CEN-", "TAVOS"});
}

TEST(Extenso, LongestAmountsTakeThreeLines) {
    expectWritten(454454454454.54, {
                                       "QUATROCENTOS E CINQUENTA E QUATRO BILHOES QUATROCENTOS E CINQUEN-",
                                       "TA E QUATRO MILHOES QUATROCENTOS E CINQUENTA E QUATRO MIL QUATRO-",
                                       "CENTOS E CINQUENTA E QUATRO REAIS E CINQUENTA E QUATRO CENTAVOS",
                                   });
}

TEST(Extenso, EveryRepeatedGroupFitsInThreeLines) {
    for (int group = 1; group <= 999; ++group) {
        // The factor repeats the group in billions, millions, thousands and units, and its last
        // two digits become the cents: 454 gives 454454454454.54, and 999 gives the largest amount
        // accepted.
        const double amount = group * 1001001001.0 + (group % 100) / 100.0;
        const std::optional<QString> result = EXTENSO(amount);
        ASSERT_TRUE(result.has_value()) << group;
        // Must stop the test on a wrong size, because the lines below index the list.
        ASSERT_EQ(EXTENS.size(), 6);
        EXPECT_EQ(EXTENS[2].size(), 65) << group;
        EXPECT_TRUE(EXTENS[3].isEmpty() && EXTENS[4].isEmpty() && EXTENS[5].isEmpty()) << group;
        for (int line = 0; line < 2; ++line) {
            // 66 and not 65, because the blank after a word that ends exactly at the width is
            // kept.
            EXPECT_LE(EXTENS[line].size(), 66) << group;
        }
    }
}

TEST(Extenso, BelowHalfACentGivesBlankLines) {
    // Rounds to zero cents but still gives a result, three lines of 65 blanks, unlike an amount of
    // zero, which gives no value.
    const std::optional<QString> result = EXTENSO(0.004);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(*result, QString(195, u' '));
    EXPECT_EQ(EXTENS, expectedLines({QString()}));
}

TEST(Extenso, NothingForMissingZeroOrOutOfRange) {
    // 999999999999.995 is below the limit as typed but rounds up to 1e12, so it is refused, while
    // 999999999999.99 is still written.
    const double cases[] = {0.0,
                            -0.0,
                            -5.0,
                            1e12,
                            999999999999.995,
                            1e300,
                            std::numeric_limits<double>::quiet_NaN(),
                            std::numeric_limits<double>::infinity()};
    for (const double amount : cases) {
        // Fills EXTENS first, so that the check below proves a refused amount empties the six
        // lines instead of leaving the previous text.
        EXTENSO(1);
        EXPECT_FALSE(EXTENSO(amount).has_value()) << amount;
        EXPECT_EQ(EXTENS, QStringList(6)) << amount;
    }
    EXTENSO(1);
    EXPECT_FALSE(EXTENSO().has_value());
    EXPECT_EQ(EXTENS, QStringList(6));
}

TEST(Extenso, LargestAmount) {
    expectWritten(999999999999.99, {
                                       "NOVECENTOS E NOVENTA E NOVE BILHOES NOVECENTOS E NOVENTA E NOVE ",
                                       "MILHOES NOVECENTOS E NOVENTA E NOVE MIL NOVECENTOS E NOVENTA E ",
                                       "NOVE REAIS E NOVENTA E NOVE CENTAVOS",
                                   });
}

// FMONTA on a first line already holding `fill` characters.
struct Placing {
    int fill;
    // The syllables in order; places left empty are skipped.
    std::array<const char*, 4> word;
    // Asks for an E after the word; the call clears it.
    bool markE;
    const char* added1;  // what line 1 gains
    const char* line2;   // line 2 afterwards
    qsizetype current;   // current line afterwards, counted from 0
};

TEST(Fmonta, PlacesAWordOnTheLines) {
    const Placing cases[] = {
        // Breaks after the last syllable that fits with room for the hyphen.
        {60, {"QUA", "TRO", "CEN", "TOS"}, false, "QUA-", "TROCENTOS ", 1},
        {59, {"QUA", "TRO", "CEN", "TOS"}, false, "QUA-", "TROCENTOS ", 1},
        {58, {"QUA", "TRO", "CEN", "TOS"}, false, "QUATRO-", "CENTOS ", 1},
        // A first syllable that does not fit moves the whole word, without a hyphen.
        {63, {"DU", "ZEN", "TOS"}, false, "", "DUZENTOS ", 1},
        {62, {"SEIS"}, false, "", "SEIS ", 1},
        // A last syllable may end exactly at the width; the blank goes one past it.
        {60, {"CIN", "CO"}, false, "CINCO ", "old", 0},
        {61, {"SEIS"}, false, "SEIS ", "old", 0},
        // The E goes on the same line when one more character fits, otherwise on the next line.
        {60, {"DEZ"}, true, "DEZ E ", "old", 0},
        {61, {"SEIS"}, true, "SEIS ", "E ", 1},
        // Empty syllables are passed over.
        {0, {"", "HUM", "", ""}, false, "HUM ", "old", 0},
        {60, {"CIN", "", "CO", ""}, false, "CINCO ", "old", 0},
    };
    for (const auto& c : cases) {
        funcoes::MontagemExtenso m;
        m.linhas[0] = QString(c.fill, u'X');
        m.linhas[1] = QStringLiteral("old");
        for (std::size_t i = 0; i < 4; ++i) {
            m.palavra[i] = QString::fromLatin1(c.word[i]);
        }
        m.marcaE = c.markE;
        funcoes::FMONTA(m);
        const std::string label = std::to_string(c.fill) + " " + c.word[0];
        EXPECT_EQ(m.linhas[0], QString(c.fill, u'X') + QString::fromLatin1(c.added1)) << label;
        EXPECT_EQ(m.linhas[1], QString::fromLatin1(c.line2)) << label;
        EXPECT_EQ(m.linha, c.current) << label;
        EXPECT_FALSE(m.marcaE) << label;
    }
}

}  // namespace
