#pragma once

#include <QString>
#include <functional>

namespace store {
class WorkArea;
}

namespace funcoes {

// True when a file "rede.TMP" can be created in folder (it is erased again); otherwise an information
// box naming the error and false.
bool WN_TESTAREDE(const QString& folder);

// Locks the current record of the work area alias, trying without pause; after each 1,001 failures
// in a row a stop box (titled C_ABREVPROG and the series number) names the table (the alias when
// name is empty). True once locked; false after the fourth box.
bool WN_TRAVAREG(const QString& alias, const QString& name = QString());

// Test seam: while one lives, each of WN_TRAVAREG's attempts at the record lock goes to `attempt`
// (given the work area) instead of straight to the store.
class ScopedRecordLockAttempt {
  public:
    using Attempt = std::function<bool(store::WorkArea&)>;
    explicit ScopedRecordLockAttempt(Attempt attempt);
    ~ScopedRecordLockAttempt();
    ScopedRecordLockAttempt(const ScopedRecordLockAttempt&) = delete;
    ScopedRecordLockAttempt& operator=(const ScopedRecordLockAttempt&) = delete;

  private:
    Attempt m_previous;
};

// The text of a DOS file error code; unknown codes give the code and " - Erro Desconhecido".
QString WN_FERROR(int code);

}  // namespace funcoes
