/*
 * Looks up a postal code and leaves five upper-cased texts in environment::VETORCEP for the
 * caller; when it returns false, that list keeps its earlier content.
 */
#include "funcoes/busca_cep.h"

#include "funcoes/cep_query.h"
#include "funcoes/msgbox.h"
#include "globals/globals.h"
#include "platform/codepage.h"

namespace funcoes {

bool WN_VBUSCACEP(const QString& code) {
    const funcoes::CepAnswer answer = consultaCep(code);
    if (answer.outcome == platform::HttpOutcome::NoConnection) {
        ERRO(QStringLiteral("Falha na pesquisa de CEP. Verifique a sua internet!"));
        return false;
    }
    // Too short an answer fails without a message; only a missing connection is reported.
    if (answer.values.size() < 7) {
        return false;
    }
    const QStringList& v = answer.values;
    // The order differs from the answer's: street, district, city, state, and the complement
    // (position 2) last.
    environment::VETORCEP =
        QStringList{platform::ansiUpper(v.at(1)), platform::ansiUpper(v.at(3)), platform::ansiUpper(v.at(4)),
                    platform::ansiUpper(v.at(5)), platform::ansiUpper(v.at(2))};
    return true;
}

}  // namespace funcoes
