/*
 * Defines the library's program-wide variables with neutral start values, and looks up path slots
 * by number, for reading or assignment through the returned reference.
 */
#include "funcoes/globais.h"

#include <stdexcept>
#include <vector>

#include "globals/globals.h"

namespace funcoes {

int V_ALTURETRATO = 0;
int V_ALTUPAISAGEM = 0;
int V_LARGRETRATO = 0;
int V_LARGPAISAGEM = 0;
int C_CODIUSU = 0;
bool V_PRINT = false;
QString NOMEPRINT;
bool C_HELPLIGADO = false;
bool VTESTAGUARDIAO = false;
QString W_VARPESQ;

std::optional<double> C_VERSAO;
QVariant CODIUSU;
QString NOMEUSU;

QString& W_ARQUIV(int slot) {
    // One extra element lets slot numbers serve as indexes; elements 0 and 1 stay unused, as slot
    // 1 lives in environment.
    static std::vector<QString> paths(PATH_SLOTS + 1);
    if (slot < 1 || slot > PATH_SLOTS) {
        throw std::out_of_range("path slot " + std::to_string(slot) + " outside 1.." +
                                std::to_string(PATH_SLOTS));
    }
    return slot == 1 ? environment::W_ARQUIV1 : paths[static_cast<std::size_t>(slot)];
}

}  // namespace funcoes
