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

// Test seam: where the temporary table's names come from (UN_GERAUX("ag") by default), for its
// lifetime.
class ScopedTemporaryNames {
  public:
    explicit ScopedTemporaryNames(std::function<QString()> source);
    ~ScopedTemporaryNames();
    ScopedTemporaryNames(const ScopedTemporaryNames&) = delete;
    ScopedTemporaryNames& operator=(const ScopedTemporaryNames&) = delete;

  private:
    std::function<QString()> m_previous;
};

}  // namespace environment
