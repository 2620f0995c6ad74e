/*
 * Exercises a set of library routines: text scrambling and accent removal, file error texts, a
 * number drawn from the clock, sound playing, printer choice and a folder write test. The routines
 * are called directly, while their surroundings are replaced by local objects (a manual clock, a
 * recording player, scripted boxes) that take effect by being constructed, so each must exist
 * before the call it serves. Tests that need real files work in the temporary folder of
 * InTempFolder. Most cases sit in small tables, with the input streamed into the failure message.
 */
#include "forms/printer_choice.h"
#include "funcoes/globais.h"
#include "funcoes/impressora.h"
#include "funcoes/ramdom.h"
#include "funcoes/rede.h"
#include "funcoes/som.h"
#include "funcoes/textos.h"

#include "forms/message_box.h"
#include "funcoes_support.h"
#include "platform/clock.h"
#include "platform/sound.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cstdlib>
#include <optional>

namespace {

using funcoes_test::InTempFolder;

// Sets KORVINE_FCRIPTO_K (or unsets it) for its lifetime.
class FcriptoK {
  public:
    // A null value removes the setting, which is not the same as "": an empty value is set and
    // then refused as not a whole number.
    explicit FcriptoK(const char* value) {
        if (const char* old = std::getenv("KORVINE_FCRIPTO_K")) {
            // The text is copied because the pointer from getenv may no longer be valid after
            // setenv or unsetenv.
            m_old = std::string(old);
        }
        if (value != nullptr) {
            setenv("KORVINE_FCRIPTO_K", value, 1);
        } else {
            unsetenv("KORVINE_FCRIPTO_K");
        }
    }
    // A setting that was absent is removed again rather than set to an empty text, which FCRIPTO
    // would refuse in later tests.
    ~FcriptoK() {
        if (m_old) {
            setenv("KORVINE_FCRIPTO_K", m_old->c_str(), 1);
        } else {
            unsetenv("KORVINE_FCRIPTO_K");
        }
    }
    // A copy would put the old value back twice, the second time perhaps over a newer setting.
    FcriptoK(const FcriptoK&) = delete;
    FcriptoK& operator=(const FcriptoK&) = delete;

  private:
    // nullopt means the setting did not exist when the object was built.
    std::optional<std::string> m_old;
};

TEST(Fcripto, ScramblingAddsTheConstantAndThePositionToEachCode) {
    const FcriptoK k("10");
    // 'A' 65 + 10 + 1, 'B' 66 + 10 + 2; blanks at both ends go first.
    EXPECT_EQ(funcoes::FCRIPTO(QStringLiteral("  AB "), 1), QStringLiteral("LN"));
    // Mode 2 subtracts what mode 1 added: 'L' 76 - 10 - 1 = 65 and 'N' 78 - 10 - 2 = 66. The
    // blanks trimmed before scrambling are lost for good.
    EXPECT_EQ(funcoes::FCRIPTO(QStringLiteral("LN"), 2), QStringLiteral("AB"));
    // Codes wrap at 256: 'ÿ' (255) + 10 + 1 is 10.
    EXPECT_EQ(funcoes::FCRIPTO(QStringLiteral("ÿ"), 1), QString(QChar(10)));
    // 10 - 10 - 1 is -1, which wraps back to 255.
    EXPECT_EQ(funcoes::FCRIPTO(QString(QChar(10)), 2), QStringLiteral("ÿ"));
}

TEST(Fcripto, UnscramblingGivesTheTrimmedTextBackWhenTheScrambledTextHasNoOuterBlanks) {
    // -300 and 1000003 lie outside one byte, so the sums must wrap at 256 in both directions. The
    // cast gives every element the type const char*, without which the list type can't be deduced.
    for (const char* k : {static_cast<const char*>(nullptr), "0", "-300", "1000003"}) {
        const FcriptoK setting(k);
        // The second text has characters whose Unicode values exceed 255, yet each must take one
        // code and come back. The 300 x's carry the position itself past 256.
        for (const QString& text :
             {QStringLiteral("  Senha secreta ção  "), QStringLiteral("€ŠšŽžŸ"), QString(300, QChar(u'x'))}) {
            const QString scrambled = funcoes::FCRIPTO(text, 1);
            EXPECT_EQ(scrambled.size(), text.trimmed().size());
            // Blanks at the ends are trimmed before the codes are read, so a scrambled text that
            // starts or ends with one would lose characters. A lost first character would also
            // shift every later position by one. Only the length can be checked for such a text.
            if (scrambled.startsWith(u' ') || scrambled.endsWith(u' ')) {
                continue;
            }
            EXPECT_EQ(funcoes::FCRIPTO(scrambled, 2), text.trimmed()) << (k ? k : "default");
        }
    }
}

TEST(Fcripto, OtherModesGiveAnEmptyText) {
    for (int mode : {0, 3, -1}) {
        // QString() compares equal to any empty string, so a null and an empty result both pass.
        EXPECT_EQ(funcoes::FCRIPTO(QStringLiteral("abc"), mode), QString());
    }
}

TEST(Fcripto, TheDefaultConstantIsUsedWhenTheSettingIsAbsent) {
    // Unsetting first keeps a value from the developer's own environment out of the test.
    const FcriptoK k(nullptr);
    EXPECT_EQ(funcoes::fcriptoConstant(), funcoes::DEFAULT_FCRIPTO_K);
    // The expected code is written without the wrap, so it holds only while 65 + DEFAULT_FCRIPTO_K
    // + 1 stays between 0 and 255.
    EXPECT_EQ(funcoes::FCRIPTO(QStringLiteral("A"), 1),
              QString(QChar(static_cast<char16_t>(65 + funcoes::DEFAULT_FCRIPTO_K + 1))));
}

TEST(Fcripto, AConstantThatIsNotAWholeNumberIsRefusedNamingTheSetting) {
    // The cases cover letters, a fraction, a set but empty value, digits followed by a letter, and
    // twenty digits, which overflow even an unsigned 64-bit number.
    for (const char* bad : {"abc", "1.5", "", "7x", "99999999999999999999"}) {
        const FcriptoK k(bad);
        try {
            funcoes::FCRIPTO(QStringLiteral("abc"), 1);
            // ADD_FAILURE records the failure and goes on, so the remaining values are still
            // tried.
            ADD_FAILURE() << "accepted " << bad;
        } catch (const funcoes::FcriptoSettingError& e) {
            EXPECT_NE(std::string(e.what()).find("KORVINE_FCRIPTO_K"), std::string::npos);
            EXPECT_NE(std::string(e.what()).find(bad), std::string::npos);
        }
    }
}

TEST(Acertatexto, AccentsOfPortugueseGoAndTheTextIsTrimmed) {
    // Case is kept, and only a fixed set of accented letters is replaced: ü becomes u, but ä, ë, è
    // and ñ stay as they are.
    const struct {
        QString in;
        QString out;
    } cases[] = {
        {QStringLiteral("  São João  "), QStringLiteral("Sao Joao")},
        {QStringLiteral("Pêssego"), QStringLiteral("Pessego")},
        {QStringLiteral("áàâãéêíóôõúûüç"), QStringLiteral("aaaaeeiooouuuc")},
        {QStringLiteral("ÁÀÂÃÉÊÍÓÔÕÚÛÜÇ"), QStringLiteral("AAAAEEIOOOUUUC")},
        {QStringLiteral("èäñëÈÄÑ"), QStringLiteral("èäñëÈÄÑ")},
        {QStringLiteral("   "), QString()},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(funcoes::ACERTATEXTO(c.in), c.out) << c.in.toStdString();
    }
}

TEST(WnFerror, KnownCodesGiveTheirTextAndOthersTheCodeAsUnknown) {
    // Unknown codes are tried in the gaps between known ones (1 and 7), above them (40) and below
    // zero (-2), so a lookup by range would fail.
    const struct {
        int code;
        QString text;
    } cases[] = {
        {0, QStringLiteral("Sucesso")},
        {2, QStringLiteral("O Arquivo não existe")},
        {3, QStringLiteral("O Caminho não existe")},
        {4, QStringLiteral("Existem muitos arquivos abertos")},
        {5, QStringLiteral("Falha no acesso ao arquivo")},
        {6, QStringLiteral("Cabeçalho inválido")},
        {8, QStringLiteral("Memória insuficiente")},
        {15, QStringLiteral("Drive inválido ou com erro")},
        {19, QStringLiteral("A Unidade de Disquete está protegida contra gravação")},
        {21, QStringLiteral("O Drive não pode ser lido")},
        {23, QStringLiteral("Erro de CRC")},
        {29, QStringLiteral("Falha na gravação")},
        {30, QStringLiteral("Falha na leitura")},
        {32, QStringLiteral("Erro de acesso na rede")},
        {33, QStringLiteral("Erro de travamento de rede")},
        {1, QStringLiteral("1 - Erro Desconhecido")},
        {7, QStringLiteral("7 - Erro Desconhecido")},
        {40, QStringLiteral("40 - Erro Desconhecido")},
        {-2, QStringLiteral("-2 - Erro Desconhecido")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(funcoes::WN_FERROR(c.code), c.text) << c.code;
    }
}

TEST(WnRamdom, TheBoundIsDividedByTheClocksSecond) {
    // Only the seconds count: 10 / 4 = 2.5. The clock is read at every call, so setting it between
    // calls changes the result.
    platform::ManualClock clock(QDateTime(QDate(2026, 12, 17), QTime(10, 0, 4)));
    EXPECT_DOUBLE_EQ(funcoes::WN_RAMDOM(10), 2.5);
    clock.set(QDateTime(QDate(2026, 12, 17), QTime(10, 0, 59)));
    EXPECT_DOUBLE_EQ(funcoes::WN_RAMDOM(59), 1.0);
    clock.set(QDateTime(QDate(2026, 12, 17), QTime(10, 0, 1)));
    EXPECT_DOUBLE_EQ(funcoes::WN_RAMDOM(7), 7.0);
    // Second 0 can't be a divisor; the result for a positive bound is then 0.
    clock.set(QDateTime(QDate(2026, 12, 17), QTime(10, 0, 0)));
    EXPECT_DOUBLE_EQ(funcoes::WN_RAMDOM(10), 0.0);
}

TEST(WnRamdom, ANegativeBoundIsGivenBackAtOnceAndZeroGivesZero) {
    // Every second but 1 gives a quotient above a negative bound: the bound comes back without waiting
    // for second 1.
    const struct {
        double bound;
        int second;
        double result;
    } cases[] = {{0.0, 1, 0.0}, {0.0, 30, 0.0}, {0.0, 0, 0.0}, {-1.0, 30, -1.0}, {-100.5, 0, -100.5}};
    for (const auto& c : cases) {
        platform::ManualClock clock(QDateTime(QDate(2026, 12, 17), QTime(10, 0, c.second)));
        const double result = funcoes::WN_RAMDOM(c.bound);
        EXPECT_DOUBLE_EQ(result, c.result) << c.bound << " at second " << c.second;
        EXPECT_LE(result, c.bound);
    }
}

class Tocasom : public InTempFolder {};

TEST_F(Tocasom, PlaysTheNumberedWaveFileOfTheSoundsFolderWhenItExists) {
    ASSERT_TRUE(QDir(folder()).mkdir(QStringLiteral("sons")));
    // The two names differ in the case of stem and extension, so an exact name match could find at
    // most one of them.
    touch(path(QStringLiteral("sons/som3.WAV")));
    touch(path(QStringLiteral("sons/SOM4.wav")));
    // The blanks around the folder must be trimmed before the file path is built.
    environment::C_GERAL = QStringLiteral("  ") + folder() + QStringLiteral("  ");
    platform::RecordingSoundPlayer player;
    const struct {
        std::optional<int> number;
        std::vector<QString> played;
    } cases[] = {
        {3, {path(QStringLiteral("sons/som3.WAV"))}},
        {4, {path(QStringLiteral("sons/SOM4.wav"))}},  // found without regard to case
        {5, {}},                                       // no such file
        {0, {}},
        {std::nullopt, {}},
        {-3, {}},
        {13, {}},
    };
    // Numbers -3 and 13 must not pick up som3.WAV, although its name ends in the same digit.
    for (const auto& c : cases) {
        // The player outlives the rows, so its list is emptied to compare only what this row
        // played.
        player.played.clear();
        funcoes::TOCASOM(c.number);
        // -99 merely labels the missing number in the failure message.
        EXPECT_EQ(player.played, c.played) << c.number.value_or(-99);
    }
}

TEST(WnEscolheimpressora, ThePrinterChosenInTheBoxIsKeptAndACancelGivesFalse) {
    const struct {
        QString chosen;
        bool result;
    } cases[] = {{QStringLiteral("HP LaserJet"), true}, {QString(), false}};
    for (const auto& c : cases) {
        forms::ScriptedPrinterChoice box;
        box.answers.push_back(forms::ChosenPrinter{c.chosen, {}});
        // Both globals start with values other than the expected ones, which proves that the
        // routine wrote them. After a cancel NOMEPRINT is empty, not "antiga", and V_PRINT is true
        // either way, so only the return value tells a cancel from a choice.
        funcoes::V_PRINT = false;
        funcoes::NOMEPRINT = QStringLiteral("antiga");
        EXPECT_EQ(funcoes::WN_ESCOLHEIMPRESSORA(), c.result);
        EXPECT_EQ(box.asked, 1);
        EXPECT_EQ(funcoes::NOMEPRINT, c.chosen);
        EXPECT_TRUE(funcoes::V_PRINT);
    }
}

class WnTestarede : public InTempFolder {};

TEST_F(WnTestarede, AWritableFolderGivesTrueAndKeepsNoProbeFile) {
    forms::ScriptedMessageBoxes boxes;
    // A probe file left from before must not make the test of the folder fail, and it must be gone
    // afterwards.
    touch(path(QStringLiteral("rede.TMP")));
    EXPECT_TRUE(funcoes::WN_TESTAREDE(QStringLiteral(" ") + folder() + QStringLiteral(" ")));
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("rede.TMP"))));
    EXPECT_TRUE(boxes.seen.empty());
}

TEST_F(WnTestarede, AFolderThatCannotBeWrittenShowsTheErrorCodeAndGivesFalse) {
    const QString readOnly = path(QStringLiteral("ro"));
    ASSERT_TRUE(QDir().mkdir(readOnly));
    // 0555 leaves reading and entering but takes the write permission away, so creating the probe
    // file fails.
    ASSERT_EQ(chmod(QFile::encodeName(readOnly).constData(), 0555), 0);
    const QString text = QStringLiteral(
        "Não foi possível acessar a rede. Verifique se o Servidor está ligado e alinhado e tente novamente. "
        "Erro: ");
    const struct {
        QString folder;
        QString code;
        // Marks a row whose failure depends on permissions, which do not hold root back.
        bool rootWrites;
    } cases[] = {{path(QStringLiteral("missing")), QStringLiteral("3"), false},
                 {path(QStringLiteral("rede.TMP/x")), QStringLiteral("3"), false},
                 {readOnly, QStringLiteral("5"), true}};
    // With rede.TMP as a plain file, rede.TMP/x names a folder that can't exist. That gives code
    // 3, as a missing folder does, while a refused write gives 5.
    touch(path(QStringLiteral("rede.TMP")));
    for (const auto& c : cases) {
        if (c.rootWrites && geteuid() == 0) {
            continue;  // root writes into read-only folders
        }
        forms::ScriptedMessageBoxes boxes;
        EXPECT_FALSE(funcoes::WN_TESTAREDE(c.folder));
        // An assertion, because seen[0] is read next and must exist.
        ASSERT_EQ(boxes.seen.size(), 1u);
        EXPECT_EQ(boxes.seen[0].text, text + c.code);
        EXPECT_EQ(boxes.seen[0].title, QStringLiteral("Agenda"));
        EXPECT_EQ(boxes.seen[0].icon, forms::MsgIcon::Information);
    }
    chmod(QFile::encodeName(readOnly).constData(), 0755);
}

}  // namespace
