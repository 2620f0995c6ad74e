#pragma once

#include <QString>
#include <QStringList>

#include <array>
#include <optional>

namespace funcoes {

// Lines of the last amount written out by EXTENSO: six lines, the first three of 65 characters.
extern QStringList EXTENS;

// The running state of EXTENSO that FMONTA works on. Lines are counted from 0 here.
struct MontagemExtenso {
    std::array<QString, 4> palavra;  // syllables of the word being added; empty ones are passed over
    QStringList linhas = QStringList(6);
    std::array<qsizetype, 6> larguras = {65, 65, 65, 0, 0, 0};
    qsizetype linha = 0;  // the line that words are added to
    bool marcaE = false;  // an "E" follows the word being added
};

// Adds the word in m.palavra to the lines, breaking it between syllables with a hyphen.
void FMONTA(MontagemExtenso& m);

// The amount (0.01 to 999,999,999,999.99, rounded to cents) in words, also left in EXTENS.
// Nothing for a missing or zero amount, or for one out of that range.
std::optional<QString> EXTENSO(std::optional<double> valor = std::nullopt);

}  // namespace funcoes
