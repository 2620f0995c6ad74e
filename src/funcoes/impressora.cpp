/*
 * Runs the printer-choice box and keeps its outcome in globals; only an empty NOMEPRINT tells of a
 * cancel.
 */
#include "funcoes/impressora.h"

#include "forms/printer_choice.h"
#include "funcoes/globais.h"

namespace funcoes {

bool WN_ESCOLHEIMPRESSORA() {
    V_PRINT = true;
    NOMEPRINT = forms::choosePrinter().name;
    return !NOMEPRINT.isEmpty();
}

}  // namespace funcoes
