/*
 * Turns an amount of money into Portuguese words laid out on lines of limited width. EXTENSO
 * changes the value to whole cents, splits these into groups, and hands the words over one at a
 * time, as syllables, through adiciona to FMONTA. They share one MontagemExtenso, which holds the
 * current line and the pending "E", so words must be added in reading order. The finished lines
 * replace those in EXTENS, and the joined text is returned.
 */
#include "funcoes/extenso.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace funcoes {

QStringList EXTENS = QStringList(6);

namespace {

using Palavra = std::array<const char*, 4>;

constexpr Palavra kUnidades[20] = {
    {},
    {"HUM"},
    {"DOIS"},
    {"TRES"},
    {"QUA", "TRO"},
    {"CIN", "CO"},
    {"SEIS"},
    {"SE", "TE"},
    {"OI", "TO"},
    {"NO", "VE"},
    {"DEZ"},
    {"ON", "ZE"},
    {"DO", "ZE"},
    {"TRE", "ZE"},
    {"QUA", "TOR", "ZE"},
    {"QUIN", "ZE"},
    {"DE", "ZES", "SEIS"},
    {"DE", "ZES", "SE", "TE"},
    {"DE", "ZOI", "TO"},
    {"DE", "ZE", "NO", "VE"},
};

// The first two entries are empty because EXTENSO takes 10 to 19 from kUnidades; this table serves
// from 20 up.
constexpr Palavra kDezenas[10] = {
    {},
    {},
    {"VIN", "TE"},
    {"TRIN", "TA"},
    {"QUA", "REN", "TA"},
    {"CIN", "QUEN", "TA"},
    {"SES", "SEN", "TA"},
    {"SE", "TEN", "TA"},
    {"OI", "TEN", "TA"},
    {"NO", "VEN", "TA"},
};

constexpr Palavra kCentenas[10] = {
    {},
    {"CEN", "TO"},
    {"DU", "ZEN", "TOS"},
    {"TRE", "ZEN", "TOS"},
    {"QUA", "TRO", "CEN", "TOS"},
    {"QUI", "NHEN", "TOS"},
    {"SEIS", "CEN", "TOS"},
    {"SE", "TE", "CEN", "TOS"},
    {"OI", "TO", "CEN", "TOS"},
    {"NO", "VE", "CEN", "TOS"},
};

constexpr Palavra kCem = {"CEM"};
constexpr Palavra kE = {"E"};
constexpr Palavra kDe = {"DE"};
constexpr Palavra kReais = {"RE", "AIS"};

// Group words: billions, millions, thousands, reais, centavos.
constexpr Palavra kSingular[5] = {{"BI", "LHAO"}, {"MI", "LHAO"}, {"MIL"}, {"RE", "AL"}, {"CEN", "TA", "VO"}};
constexpr Palavra kPlural[5] = {
    {"BI", "LHOES"}, {"MI", "LHOES"}, {"MIL"}, {"RE", "AIS"}, {"CEN", "TA", "VOS"}};

constexpr long long kLimiteCentavos = 100'000'000'000'000LL;  // a trillion reais

// The amount in whole cents, rounded half up on its shortest decimal form (so 1.005 gives 101);
// nothing when it is negative, not a number or a trillion or more.
std::optional<long long> emCentavos(double valor) {
    // Written as a negation so that NaN, which fails the comparison, is refused too.
    if (!(valor >= 0.0) || valor >= 1e12) {
        return std::nullopt;
    }
    char buffer[512];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, valor, std::chars_format::fixed);
    if (ec != std::errc()) {
        return std::nullopt;
    }
    long long centavos = 0;
    int decimais = -1;  // digits read after the point
    bool arredonda = false;
    for (const char* p = buffer; p != end; ++p) {
        if (*p == '.') {
            decimais = 0;
            continue;
        }
        if (decimais >= 2) {
            arredonda = decimais == 2 && *p >= '5';
            break;
        }
        centavos = centavos * 10 + (*p - '0');
        if (decimais >= 0) {
            ++decimais;
        }
    }
    // Pads to two decimals: "0.5" has been read as 5 and becomes 50, and "7", with no point at
    // all, becomes 700.
    for (int d = decimais < 0 ? 0 : decimais; d < 2; ++d) {
        centavos *= 10;
    }
    if (arredonda) {
        ++centavos;
    }
    // Checked again because rounding can carry over the limit: 999,999,999,999.995 passes the
    // first test but rounds to a trillion.
    if (centavos >= kLimiteCentavos) {
        return std::nullopt;
    }
    return centavos;
}

void avancaLinha(MontagemExtenso& m) {
    // The last line takes whatever is left; no amount in range gets that far.
    if (m.linha + 1 < m.linhas.size()) {
        ++m.linha;
        m.linhas[m.linha].clear();
    }
}

void adiciona(MontagemExtenso& m, const Palavra& palavra) {
    for (std::size_t i = 0; i < palavra.size(); ++i) {
        m.palavra[i] = palavra[i] != nullptr ? QString::fromLatin1(palavra[i]) : QString();
    }
    FMONTA(m);
}

}  // namespace

void FMONTA(MontagemExtenso& m) {
    bool primeira = true;
    for (std::size_t i = 0; i < m.palavra.size(); ++i) {
        const QString& silaba = m.palavra[i];
        if (silaba.isEmpty()) {
            continue;
        }
        bool segue = false;
        for (std::size_t j = i + 1; j < m.palavra.size(); ++j) {
            segue = segue || !m.palavra[j].isEmpty();
        }
        // One column is held back for the hyphen while more syllables follow. On a line of 61
        // characters QUA fits (64) and TRO does not, so the hyphen takes column 65 and TRO opens
        // the next line; on one of 62, QUA already fails and the whole word moves down without a
        // hyphen.
        const qsizetype espaco = m.larguras[static_cast<std::size_t>(m.linha)] - (segue ? 1 : 0);
        if (m.linhas[m.linha].size() + silaba.size() > espaco) {
            if (!primeira) {
                m.linhas[m.linha] += QLatin1Char('-');
            }
            avancaLinha(m);
        }
        m.linhas[m.linha] += silaba;
        primeira = false;
    }
    // This space may stand one past the width; the next syllable then fails the fit test and
    // starts a new line.
    if (!m.linhas[m.linha].isEmpty()) {
        m.linhas[m.linha] += QLatin1Char(' ');
    }
    if (m.marcaE) {
        if (m.linhas[m.linha].size() + 1 > m.larguras[static_cast<std::size_t>(m.linha)]) {
            avancaLinha(m);
            m.linhas[m.linha] = QStringLiteral("E ");
        } else {
            m.linhas[m.linha] += QLatin1StringView("E ");
        }
        m.marcaE = false;
    }
}

std::optional<QString> EXTENSO(std::optional<double> valor) {
    // Cleared first, so a refused amount leaves six empty lines and not the words of the previous
    // one.
    EXTENS = QStringList(6);
    if (!valor || *valor == 0.0) {
        return std::nullopt;
    }
    const std::optional<long long> total = emCentavos(*valor);
    if (!total) {
        return std::nullopt;
    }
    const long long inteiro = *total / 100;
    // 1,234,567.89 gives 0, 1, 234, 567 and 89. The first group stays under 1000 because
    // emCentavos refuses a trillion.
    const int grupos[5] = {
        static_cast<int>(inteiro / 1'000'000'000),
        static_cast<int>(inteiro / 1'000'000 % 1000),
        static_cast<int>(inteiro / 1000 % 1000),
        static_cast<int>(inteiro % 1000),
        static_cast<int>(*total % 100),
    };

    MontagemExtenso m;
    for (std::size_t g = 0; g < 5; ++g) {
        // Closes the whole part before the cents, and runs even when these are zero. 2,000,000
        // gets DE REAIS, 5,000 gets REAIS, and 5,001 gets nothing here because its last group has
        // already added REAIS. Below one real this is skipped, so 0.50 is just CINQUENTA CENTAVOS.
        if (g == 4 && inteiro != 0) {
            if (grupos[2] == 0 && grupos[3] == 0) {
                adiciona(m, kDe);
                adiciona(m, kReais);
            } else if (grupos[3] == 0) {
                adiciona(m, kReais);
            }
            if (grupos[4] != 0) {
                adiciona(m, kE);
            }
        }
        const int grupo = grupos[g];
        if (grupo == 0) {
            continue;
        }
        m.marcaE = false;
        const int centena = grupo / 100;
        const int dezenaUnidade = grupo % 100;
        const int dezena = dezenaUnidade / 10;
        const int unidade = grupo % 10;
        if (grupo == 100) {
            adiciona(m, kCem);
        } else if (centena >= 1) {
            // Set before the word is added, since FMONTA writes the E after it: 234 gives DUZENTOS
            // E TRINTA E QUATRO.
            m.marcaE = dezenaUnidade != 0;
            adiciona(m, kCentenas[centena]);
        }
        if (dezena >= 2) {
            m.marcaE = unidade != 0;
            adiciona(m, kDezenas[dezena]);
            if (unidade >= 1) {
                adiciona(m, kUnidades[unidade]);
            }
        } else if (dezenaUnidade >= 1) {
            adiciona(m, kUnidades[dezenaUnidade]);
        }
        // REAL only for exactly one real; 1,001 reais are REAIS.
        const bool singular = g == 3 ? inteiro == 1 : grupo == 1;
        adiciona(m, singular ? kSingular[g] : kPlural[g]);
    }

    // Blank-fill from line 4 upwards to the last line holding text, which is fitted to its width.
    for (qsizetype i = 3; i >= 0; --i) {
        const qsizetype largura = m.larguras[static_cast<std::size_t>(i)];
        const bool vazia = m.linhas[i].isEmpty();
        // Truncation drops a space left past the width. The fourth line has width 0 and stays
        // empty, so HUM REAL returns 195 characters: one line of text and two blank ones.
        m.linhas[i] = m.linhas[i].leftJustified(largura, QLatin1Char(' '), true);
        if (!vazia) {
            break;
        }
    }
    EXTENS = m.linhas;
    return m.linhas.mid(0, 5).join(QString());
}

}  // namespace funcoes
