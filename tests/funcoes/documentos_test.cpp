#include "funcoes/documentos.h"

#include <gtest/gtest.h>

namespace {

using funcoes::TESTACGC;
using funcoes::TESTACPF;
using funcoes::VALIDATITULOELEITOR;

struct Check {
    const char* number;
    bool passes;
};

TEST(TestaCpf, CasesTable) {
    const Check cases[] = {
        {"123.456.789-09", true},
        {"12345678909", true},
        {"  123.456.789-09  ", true},
        {"123.456.789-00", false},
        {"12345678900", false},
        {"123.456.789-90", false},
        {"111.444.777-35", true},
        {"11144477735", true},
        {"11144477736", false},
        // Other characters in the punctuation places are not looked at.
        {"123 456 789 09", true},
        {"123x456y789z09", true},
        // A 14-character text is cut as the formatted form even when it is not one.
        {"12345678909123", false},
        {"1234567890909x", false},
        // Numbers that read as zero pass at once.
        {"", true},
        {"   ", true},
        {"000.000.000-00", true},
        {"00000000000", true},
        {"ABC", true},
        {".12345678909", true},
        // Repeated digits are not refused on that account.
        {"11111111111", true},
        {"111.111.111-11", true},
        {"22222222222", true},
        {"22222222200", false},
        // Only the check-digit places the text holds are compared.
        {"123456789", true},
        {"1234567890", true},
        {"1234567891", false},
        {"123456789099", true},
        // A non-digit inside counts as 0: 123.456.089 has the check digits 5 and 1.
        {"123456X8951", true},
        {"123456X8909", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TESTACPF(QString::fromLatin1(c.number)), c.passes) << c.number;
    }
}

TEST(TestaCgc, CasesTable) {
    const Check cases[] = {
        {"11.222.333/0001-81", true},  {"11222333000181", true},     {" 11.222.333/0001-81 ", true},
        {"11.222.333/0001-80", false}, {"11222333000118", false},    {"04.252.011/0001-10", true},
        {"04252011000110", true},      {"60.701.190/0001-04", true}, {"60701190000104", true},
        {"60701190000140", false},     {"11 222 333 0001 81", true}, {"", true},
        {"00.000.000/0000-00", true},  {"00000000000000", true},     {"112223330001", true},
        {"1122233300018", true},       {"1122233300019", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TESTACGC(QString::fromLatin1(c.number)), c.passes) << c.number;
    }
}

TEST(ValidaTituloEleitor, CasesTable) {
    const Check cases[] = {
        {"102385010671", true},
        {"102385010670", false},
        {"102385010661", false},
        {"004356870906", true},
        {"4356870906", true},
        {"004356870960", false},
        // Remainder 0: check digit 1 for the state codes 01 and 02, 0 for any other.
        {"000000140116", true},
        {"000000140106", false},
        {"000000140507", true},
        {"000000140517", false},
        {"000000140213", true},
        {"000000070281", true},
        {"000000070280", false},
        {"000000070388", true},
        // Remainder 10 (1 with the complementary weights): check digit 0.
        {"000000060108", true},
        {"000000060118", false},
        // Empty and all zeros read as the number zero.
        {"", true},
        {"000000000000", true},
        {"0", true},
        // Only the number before the first separator is read.
        {"102385010671-99", true},
        {"1023 85010671", false},
        // More digits than the 13 places hold.
        {"12345678901234", false},
        {"0000102385010671", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(VALIDATITULOELEITOR(QString::fromLatin1(c.number)), c.passes) << c.number;
    }
}

TEST(TestaIe, RefusesNothing) {
    EXPECT_TRUE(funcoes::TESTAIE(QStringLiteral("123.456.789.000"), QStringLiteral("SP")));
    EXPECT_TRUE(funcoes::TESTAIE(QStringLiteral("lixo")));
    EXPECT_TRUE(funcoes::TESTAIE(QString()));
}

struct Formatting {
    const char* in;
    const char* out;
};

TEST(MontaCpfCnpj, CasesTable) {
    const Formatting cases[] = {
        {"12345678909", "123.456.789-09"},
        {"11222333000181", "11.222.333/0001-81"},
        // Neither trimmed nor tested for digits.
        {" 2345678909", " 23.456.789-09"},
        {"ABCDEFGHIJK", "ABC.DEF.GHI-JK"},
        {"1234567890123", "              "},
        {"123456789", "              "},
        {"123456789012345", "              "},
        {"", "              "},
        {"           ", "              "},
        {"              ", "              "},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(funcoes::WN_MONTACPFCNPJ(QString::fromLatin1(c.in)), QString::fromLatin1(c.out)) << c.in;
    }
    EXPECT_EQ(funcoes::WN_MONTACPFCNPJ(), QString(14, u' '));
}

TEST(DesmontaCpfCnpj, CasesTable) {
    const Formatting cases[] = {
        {"123.456.789-09", "12345678909"},
        {"11.222.333/0001-81", "11222333000181"},
        {" 123.456 789-09 ", " 123456 78909 "},
        {"12345678909", "12345678909"},
        {"./-", ""},
        {"(11)", "(11)"},
        {"", "              "},
        {"   ", "              "},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(funcoes::WN_DESMONTACPFCNPJ(QString::fromLatin1(c.in)), QString::fromLatin1(c.out)) << c.in;
    }
    EXPECT_EQ(funcoes::WN_DESMONTACPFCNPJ(), QString(14, u' '));
}

TEST(DesmontaTelefone, CasesTable) {
    const Formatting cases[] = {
        {"(011) 3456-7890", "011 34567890"},
        {"(11)98765-4321", "11987654321"},
        {"0800-123-456", "0800123456"},
        {"3456.7890", "3456.7890"},
        {"()-", ""},
        {"", ""},
        {"    ", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(funcoes::WN_DESMONTATELEFONE(QString::fromLatin1(c.in)), QString::fromLatin1(c.out))
            << c.in;
    }
    EXPECT_TRUE(funcoes::WN_DESMONTATELEFONE().isEmpty());
}

}  // namespace
