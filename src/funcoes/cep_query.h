#pragma once

#include <QString>
#include <QStringList>
#include <string>

#include "platform/http_get.h"

namespace funcoes {

// One question to the postal-code service. values holds the first seven tokens' values by position
// (postal code, street, complement, district, city, state, IBGE code) when the answer had at least
// seven tokens, and is empty otherwise.
struct CepAnswer {
    platform::HttpOutcome outcome = platform::HttpOutcome::NoReply;
    QStringList values;
};
CepAnswer consultaCep(const QString& code);

// The seven values of a body ("name:value|name:value|..."), decoded from UTF-8 into characters that
// Windows-1252 holds; empty when it has fewer than seven tokens.
QStringList cepValues(const std::string& body);

}  // namespace funcoes
