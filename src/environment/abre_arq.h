#pragma once

namespace environment {

// Opens every table with its indexes; false after showing its own message when one cannot be opened.
bool ABRE_ARQ();
// Closes every table.
void FECHA_ARQ();

}  // namespace environment
