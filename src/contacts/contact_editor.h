#pragma once

#include <functional>

class QDialog;

namespace contacts {

// Opens the contact editor `janelaedcontato`: mode 1 new contact, mode 2 the contact highlighted
// in `browseagenda`. Returns when the window has been closed.
void WN_EDITACONTATO(int mode);
// Copies the current "agenda" record into the editor's 23 boxes.
void ATUALIZA();
// Closes the editor without saving: unlocks "agenda", re-syncs the browse, releases the window.
void FECHAALTERA();

// The open editor (nullptr when it does not exist) and its mode.
QDialog* contactEditor();
int contactEditorMode();
// Releases the editor window (after a mode 2 save).
void releaseContactEditor();

// Test seam: action stands for the "Busca Cep" button's (WN_PESQUISACEP) for its lifetime.
class ScopedPostalCodeAction {
  public:
    explicit ScopedPostalCodeAction(std::function<void()> action);
    ~ScopedPostalCodeAction();
    ScopedPostalCodeAction(const ScopedPostalCodeAction&) = delete;
    ScopedPostalCodeAction& operator=(const ScopedPostalCodeAction&) = delete;

  private:
    std::function<void()> m_previous;
};

}  // namespace contacts
