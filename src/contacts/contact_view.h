#pragma once

class QDialog;

namespace contacts {

// Opens the view window `janelaconscontato` on the contact highlighted in `browseagenda`, holding
// its record lock while open. Returns when the window has been closed.
void WN_CONSULTACONTATO();
// Copies the current "agenda" record into the view window's value labels.
void ATUALIZA2();
// Closes the view window: unlocks "agenda", re-syncs the browse, releases the window.
void FECHACONSULTA();

// The open view window (nullptr when it does not exist).
QDialog* contactView();

}  // namespace contacts
