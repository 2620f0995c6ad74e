#pragma once

namespace contacts {

// Opens the search window `janelapesquisa`; returns when it has been closed.
void WN_PESQUISATEL();
// Runs the search typed in the search window, shows the hits and opens the view window on the pick.
// Does nothing without the search window or while a search runs.
void WN_EFETUAPESQUISA();
// Closes the search window without searching (ignored while a search runs).
void FECHAPESQUISA();
// Opens the result window `janelaconsulta` over "auxilia"; returns when it has been closed.
void WN_MOSTRACONSULTA();
// Closes the result window, moving "agenda" to the contact of the highlighted hit.
void WN_FECHACONSULTA();

}  // namespace contacts
