#pragma once

#include <QString>

namespace funcoes {

// Audit stamp on the current record of the work area alias: NOMEUSU (empty when none) and the date
// and time "dd/mm/yyyy hh:mm" into usuinclui/dhinclui (kind 1), usualtera/dhaltera (2) or
// usuexclui/dhexclui (3). An empty or blank alias, or kind 0, writes nothing. The caller holds the
// record's lock and commits.
void GRAVAUSUARIO(const QString& alias, int kind);

// NOMEUSU into un_inclusa (kind 1), un_alterac (2) or un_deletad (3), and in every case today's
// date into un_datault; an empty or blank alias writes nothing. Same lock and commit rules.
void GRAVAUSUARIOA(const QString& alias, int kind);

}  // namespace funcoes
