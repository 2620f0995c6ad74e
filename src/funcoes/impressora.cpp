#include "funcoes/impressora.h"

#include "funcoes/globais.h"

namespace funcoes {

namespace {
PrinterChoice& currentChoice() {
    static PrinterChoice choice;
    return choice;
}
}  // namespace

void setPrinterChoice(PrinterChoice choice) {
    currentChoice() = std::move(choice);
}

ScopedPrinterChoice::ScopedPrinterChoice(PrinterChoice choice) : m_previous(std::move(currentChoice())) {
    currentChoice() = std::move(choice);
}

ScopedPrinterChoice::~ScopedPrinterChoice() {
    currentChoice() = std::move(m_previous);
}

bool WN_ESCOLHEIMPRESSORA() {
    V_PRINT = true;
    NOMEPRINT.clear();
    if (const PrinterChoice& choice = currentChoice()) {
        NOMEPRINT = choice();
    }
    return !NOMEPRINT.isEmpty();
}

}  // namespace funcoes
