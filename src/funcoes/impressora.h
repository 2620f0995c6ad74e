#pragma once

#include <QString>
#include <functional>

namespace funcoes {

// Asks for a printer (the installed ones, the default preselected): V_PRINT becomes true and NOMEPRINT
// the chosen printer's name, empty when the user cancels. True when a printer was chosen.
bool WN_ESCOLHEIMPRESSORA();

// The printer-choice box the routine asks: gives the chosen printer's name, or an empty text when
// cancelled. The application connects the form library's box; until then no printer is chosen.
using PrinterChoice = std::function<QString()>;
void setPrinterChoice(PrinterChoice choice);

// Installs choice for its lifetime and puts the previous one back.
class ScopedPrinterChoice {
  public:
    explicit ScopedPrinterChoice(PrinterChoice choice);
    ~ScopedPrinterChoice();
    ScopedPrinterChoice(const ScopedPrinterChoice&) = delete;
    ScopedPrinterChoice& operator=(const ScopedPrinterChoice&) = delete;

  private:
    PrinterChoice m_previous;
};

}  // namespace funcoes
