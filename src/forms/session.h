#pragma once

#include <QString>

#include "platform/screen.h"

namespace forms {

// Portuguese texts for Qt's own dialogs and the Brazilian locale.
void usePortugueseTexts();

// One copy per executable and user: when another copy holds the lock, the stop box "Programa já está
// em execução" titled "Pare", and the process ends (exit code 0). True when this copy may go on.
bool refuseSecondCopy();

// The primary screen's size (or the size a ScopedScreenSize fixes).
platform::ScreenSize primaryScreenSize();

// Test seam: key stands for the single-copy lock's (by default the executable's full path) for its
// lifetime.
class ScopedInstanceKey {
  public:
    explicit ScopedInstanceKey(const QString& key);
    ~ScopedInstanceKey();
    ScopedInstanceKey(const ScopedInstanceKey&) = delete;
    ScopedInstanceKey& operator=(const ScopedInstanceKey&) = delete;

  private:
    QString m_previous;
};

}  // namespace forms
