#pragma once

#include <QString>
#include <functional>

namespace environment {

// Opens the four shared tables with their indexes and this copy's temporary search table; false
// after showing its own message when one cannot be opened (the temporary table is then erased).
bool ABRE_ARQ();
// Closes "agenda", "auxilia", "recado", "recadoen" and "agendar".
bool FECHA_ARQ();

// Closes "auxilia" and erases the file named by W_ARQUIV1, which is then emptied.
void dropTemporaryTable();

// Test seam: where the temporary table's names come from (UN_GERAUX("ag") when empty).
void setTemporaryNameSource(std::function<QString()> source);

}  // namespace environment
