#pragma once

#include <QString>
#include <QVariant>
#include <optional>

// The library's program-wide variables: those SETAGERAL sets, and those the calling program defines.
namespace funcoes {

extern int V_ALTURETRATO;    // page height, portrait
extern int V_ALTUPAISAGEM;   // page height, landscape
extern int V_LARGRETRATO;    // page width, portrait
extern int V_LARGPAISAGEM;   // page width, landscape
extern int C_CODIUSU;        // user code (FECHAGERAL writes CODIUSU, not this)
extern bool V_PRINT;         // printing possible
extern QString NOMEPRINT;    // the chosen printer
extern bool C_HELPLIGADO;    // help switched on
extern bool VTESTAGUARDIAO;  // result of WN_TESTAGUARDIAO
extern QString W_VARPESQ;    // work text

// Temporary-file path slots "w_arquiv1" to "w_arquiv9299"; slot 1 is environment::W_ARQUIV1.
inline constexpr int PATH_SLOTS = 9299;
QString& W_ARQUIV(int slot);  // throws std::out_of_range outside 1..PATH_SLOTS

// Defined by the calling program. Unset C_VERSAO: WN_TESTAVERSAO starts no updater and gives false.
// CODIUSU: a number or a text (unset writes an empty user). NOMEUSU: empty until the program sets it.
extern std::optional<double> C_VERSAO;
extern QVariant CODIUSU;
extern QString NOMEUSU;

}  // namespace funcoes
