#pragma once

namespace funcoes {

// Asks for a printer in the form library's printer-choice box (the installed ones, the default
// preselected): V_PRINT becomes true and NOMEPRINT the chosen printer's name, empty when the user
// cancels. True when a printer was chosen.
bool WN_ESCOLHEIMPRESSORA();

}  // namespace funcoes
