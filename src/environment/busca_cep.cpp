/*
 * Turns a reply of at least seven values into the five-item list VETORCEP, with the value at index
 * 2 moved to the end.
 */
#include "environment/busca_cep.h"

#include "funcoes/cep_query.h"
#include "globals/globals.h"

namespace environment {

bool WN_VBUSCACEP(const QString& code) {
    const funcoes::CepAnswer answer = funcoes::consultaCep(code);
    if (answer.values.size() < 7) {
        return false;
    }
    const QStringList& v = answer.values;
    VETORCEP = QStringList{v.at(1), v.at(3), v.at(4), v.at(5), v.at(2)};
    return true;
}

}  // namespace environment
