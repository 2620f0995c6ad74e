#pragma once

#include <QString>

namespace funcoes {

// The library's postal-code lookup: as environment::WN_VBUSCACEP, but all five texts in capitals, and
// a connection that cannot be opened is reported with ERRO.
bool WN_VBUSCACEP(const QString& code);

}  // namespace funcoes
