#pragma once

#include <QString>

namespace funcoes {

// CPF check, formatted (ddd.ddd.ddd-dd) or plain; an all-zero or empty number passes.
bool TESTACPF(const QString& cpf);

// CNPJ check, formatted (dd.ddd.ddd/dddd-dd) or plain; an all-zero or empty number passes.
bool TESTACGC(const QString& cgc);

// Voter registration number check (digits only, up to 13 of them).
bool VALIDATITULOELEITOR(const QString& titulo);

// State registration number: no number is refused.
bool TESTAIE(const QString& inscricao, const QString& uf = QString());

// 11 characters in the CPF form, 14 in the CNPJ form; anything else gives 14 blanks.
QString WN_MONTACPFCNPJ(const QString& numero = QString());

// The CPF or CNPJ without ".", "-" and "/"; a blank argument gives 14 blanks.
QString WN_DESMONTACPFCNPJ(const QString& numero = QString());

// The telephone number without "(", ")" and "-"; a blank argument gives an empty text.
QString WN_DESMONTATELEFONE(const QString& telefone = QString());

}  // namespace funcoes
